// A tiny library for the loader tests: loads fine but lacks the probe export.
extern "C" __attribute__((visibility("default"))) int loader_blank_other() { return 7; }
