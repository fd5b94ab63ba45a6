// A small native library whose routines macros call in the tests: integers, a text in and out,
// a real and a 64-bit integer passed by address, and results of every kind.

#include <cstdint>
#include <cstring>
#include <string>

extern "C" {

int AddInts(int a, int b) { return a + b; }

// Hands back its argument, so a test sees what reached the routine.
unsigned int Echo(unsigned int value) { return value; }

// Sums its eight integer arguments with weights, so that any argument out of place shows.
int64_t Weigh(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}

const char* Greet(const char* name)
{
    static std::string text;
    text = std::string("Hello, ") + name + "!";
    return text.c_str();
}

int TextLength(const char* text) { return static_cast<int>(std::strlen(text)); }

double Scale(const double* value, int factor) { return *value * factor; }

const int64_t* Times(const int64_t* value, int factor)
{
    static int64_t result;
    result = *value * factor;
    return &result;
}

}
