// Linked with the whole library of one layer and, as needed, the layers below
// it (CMakeLists.txt): that this program builds at all is the test. A call
// from the layer into one above it leaves an undefined reference and the
// build fails.
int main() { return 0; }
