// The application source of the argument-check project: only configured, never built.
int AppMain() { return 0; }
