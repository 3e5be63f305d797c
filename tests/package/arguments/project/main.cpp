int AppMain() { return 0; }
