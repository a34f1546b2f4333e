#include "showroom/ShowroomScene.h"

void BuildShowroomScene() {}
