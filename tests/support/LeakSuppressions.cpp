// The leak checker of the checked build: the system's message-bus library,
// which SDL's video start-up loads on a real display, keeps a buffer to the
// end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
