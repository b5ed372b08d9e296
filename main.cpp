#include "console/startup.h"

// Command-line arguments are accepted and ignored.
int main() { return runRegister(); }
