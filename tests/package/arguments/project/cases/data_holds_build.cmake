# fails: hurlbane_add_app\(app\): DATA folder .* holds the build folder .*/build
hurlbane_add_app(app SOURCES main.cpp DATA .)
