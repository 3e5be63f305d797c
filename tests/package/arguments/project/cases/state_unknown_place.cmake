# fails: hurlbane_add_app\(app\): STATE must be .working., .user. or .user NAME folder., not .home.
hurlbane_add_app(app SOURCES main.cpp STATE home)
