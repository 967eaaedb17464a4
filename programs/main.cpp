// Program entry.
#include "app/entry.h"

int main(int argc, char** argv) { return host_main(argc, argv); }
