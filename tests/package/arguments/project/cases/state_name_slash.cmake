# fails: hurlbane_add_app\(app\): STATE folder name .a/b. must be one folder.s name
hurlbane_add_app(app SOURCES main.cpp STATE user NAME a/b)
