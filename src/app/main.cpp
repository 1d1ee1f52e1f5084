#include <cstdio>

int main() {
  std::puts("sandbox: the program is not built yet");
  return 0;
}
