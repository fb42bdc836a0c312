// A tiny library for the loader tests: exports one C function.
extern "C" __attribute__((visibility("default"))) int loader_probe_answer() { return 42; }
