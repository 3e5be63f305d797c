# fails: hurlbane_add_app\(app\): DATA folder .*/missing does not exist
hurlbane_add_app(app SOURCES main.cpp DATA missing)
