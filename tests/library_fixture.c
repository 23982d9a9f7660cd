// library_fixture.c: a shared library for the library tests to open; its answer shows its code ran.
int kx_fixture_scale(int value) { return value * 3 + 7; }
