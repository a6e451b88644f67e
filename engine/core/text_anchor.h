#pragma once
// Where a text sits in its rectangle; shared by the UI's texts and the text layout that draws them.
namespace eng {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

}  // namespace eng
