/* Starts ThreadSanitizer's shared runtime before any library's constructor runs, as gcc
   does with its libtsan_preinit.o and clang with its own object for AddressSanitizer.
   clang 14 links no such object for ThreadSanitizer: without it libstdc++'s constructor
   calls the runtime's __cxa_atexit before the runtime is set up, and every program
   crashes at start. Executables only: a shared library may not have .preinit_array. */
void __tsan_init(void);

__attribute__((section(".preinit_array"), used)) static void (*parvex_tsan_preinit)(void) = __tsan_init;
