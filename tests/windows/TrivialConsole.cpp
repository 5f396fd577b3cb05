// The floor of a Windows program's start-up: a console program built and linked as rootfind.exe
// is (the same static run-time), that reads nothing, writes nothing and ends. Wine's own start
// of a process is most of what it costs.

int main() { return 0; }
