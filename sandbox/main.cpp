// tessaly-sandbox — a local service that speaks the app API.
#include <cstdio>

int main() {
    std::puts("tessaly-sandbox: not yet serving");
    return 0;
}
