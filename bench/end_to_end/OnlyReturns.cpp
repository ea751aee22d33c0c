// Loads the libraries it is linked with and returns: what starting a program
// costs before it does anything.
int main() { return 0; }
