/* Sanitizer defaults for every executable of the project: leaks inside system libraries are not ours to fix. */
const char* __lsan_default_suppressions(void);
const char* __asan_default_options(void);
const char* __ubsan_default_options(void);
const char* __tsan_default_options(void);
const char* __tsan_default_suppressions(void);

const char* __lsan_default_suppressions(void)
{
    return "leak:libGL.so\n"
           "leak:libGLX.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libdbus-1.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libasound.so\n"
           "leak:libpulse.so\n"
           "leak:libfontconfig.so\n"
           /* The mesh reader drops what it had read of a damaged file when it gives up on it. */
           "leak:libassimp.so\n";
}

const char* __asan_default_options(void)
{
    /* No interception of __tls_get_addr: this sanitizer's record of the thread-local blocks of libraries loaded
       at run time (the GL driver's) can hold a range that is not mapped, and the leak check at the end then dies
       on it ("Tracer caught signal 11"). The blocks are still scanned: they are heap, reached from the thread's
       own TLS through its vector of them. */
    return "detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:"
           "intercept_tls_get_addr=0";
}

const char* __ubsan_default_options(void)
{
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __tsan_default_options(void)
{
    return "halt_on_error=1:second_deadlock_stack=1";
}

/* The GL driver and SDL synchronise their own threads in ways this sanitizer cannot see; our code's races are
   what it is run for. SDL's races are suppressed only where SDL's own code is at the top of the stack: our
   callbacks run on SDL's threads, below SDL's frames, and their races must still be reported. The driver's compiler registers the unwind tables of the code it makes under the unwinder's
   own lock, whichever of our locks the drawing thread holds: not an order our threads can invert. */
const char* __tsan_default_suppressions(void)
{
    return "deadlock:__register_frame_info_bases\n"
           "deadlock:__deregister_frame_info_bases\n"
           "called_from_lib:libgallium\n"
           "called_from_lib:swrast_dri.so\n"
           "called_from_lib:_dri.so\n"
           "called_from_lib:libLLVM\n"
           "called_from_lib:libGLX_mesa.so\n"
           "called_from_lib:libEGL_mesa.so\n"
           "called_from_lib:libglapi.so\n"
           "race_top:libSDL2-2.0.so\n"
           "race:libasound.so\n"
           "race:libpulse.so\n"
           "race:libdbus-1.so\n";
}
