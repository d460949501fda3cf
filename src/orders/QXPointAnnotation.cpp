// Tessaly worker client — an order's pin on the order map: its coordinate, its title and its place in the
// map's order list.
#include "orders/QXPointAnnotation.h"
