#include "text/font.h"

float uiFontHeight = 0;
