#include "find_minimum.hpp"

#include "coordinate_search.hpp"
#include "objective.hpp"
#include "report.hpp"

void find_minimum(double x, double y, double z)
{
    const search_result result = coordinate_search(objective, {x, y, z});
    print_report(result.point.x, result.point.y, result.point.z);
}
