#pragma once
// The showroom world's part of the main scene: the managers of the showroom that is entered, its
// content and its name tags, with the values an editor would set.

// No showroom manager lives in the main scene yet; this is where they are created.
void BuildShowroomScene();
