# fails: hurlbane_add_app: NAME 'a b' must be letters
hurlbane_add_app("a b" SOURCES main.cpp)
