# fails: hurlbane_add_app: NAME 'two;parts' must be letters, digits
hurlbane_add_app("two;parts" SOURCES main.cpp)
