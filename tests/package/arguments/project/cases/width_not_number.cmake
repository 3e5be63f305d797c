# fails: hurlbane_add_app\(app\): WIDTH must be a whole number of pixels
hurlbane_add_app(app SOURCES main.cpp WIDTH 64x)
