// GLib and GStreamer keep their type system, registry and caches for the
// life of the process and never free them; the leak checker of the ASan
// build looks at the rest. Read by LeakSanitizer at exit when linked in.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgstreamer-1.0.so\n";
}
