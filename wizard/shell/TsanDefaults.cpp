// ThreadSanitizer defaults for the programs that show the wizard's windows. Qt Gui splits painting and image
// work over its thread pool and hands it back and forth with its own futex-based semaphore, which TSan cannot
// see; the buffers Qt allocates and frees on those threads then look raced although every access
// is inside Qt. Accesses made by uninstrumented libraries through TSan's interceptors are not
// checked; every access made by our own (instrumented) code still is. TSAN_OPTIONS adds to this.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}
