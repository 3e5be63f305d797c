# fails: hurlbane_add_app\(\.\): STATE folder name .\.. must be one folder.s name
# The target name "." passes the name check but would make the user's data folder itself.
hurlbane_add_app(. SOURCES main.cpp STATE user)
