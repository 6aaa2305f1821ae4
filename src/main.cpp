#include "close_stdout.hpp"
#include "find_minimum.hpp"

int main()
{
    find_minimum(-0.2, 0.3, 0.2);
    return close_stdout();
}
