// Process entry of plonte.
int main() { return 0; }
