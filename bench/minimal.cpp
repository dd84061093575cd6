// The yardstick for the launcher's own cost: a program built like the
// launcher (same compiler, run-time library and link options) that does
// nothing at all.
int main() { return 0; }
