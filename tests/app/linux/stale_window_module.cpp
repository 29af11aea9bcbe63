// A window module of another version: it has an entry point, but not under
// the name this program asks for.
extern "C" __attribute__((visibility("default"))) int quorbel_window_run_v0(int, char**) {
  return 0;
}
