# fails: hurlbane_add_app\(app\): DATA .*/main.cpp is a file, not a folder
hurlbane_add_app(app SOURCES main.cpp DATA main.cpp)
