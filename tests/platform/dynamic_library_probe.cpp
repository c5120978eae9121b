// A library for the DynamicLibrary tests to open: one entry point whose
// answer they know. Plain C, so that nothing keeps it mapped once closed.

extern "C" int quorrin_probe_answer() { return 4711; }
