# fails: hurlbane_add_app\(app\): DATA .semi;colon. contains .;.
hurlbane_add_app(app SOURCES main.cpp DATA "semi;colon")
