// A shared library without the plug-in entry point: loading it must fail.
extern "C" [[gnu::visibility("default")]] int nolvek_not_a_plugin() { return 1; }
