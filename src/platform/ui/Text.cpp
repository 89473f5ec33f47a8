/*
 * Registers the text label's fields on top of Graphic's, and names the nine anchors row by row
 * from the top, in the order of the enum.
 */
#include "platform/ui/Text.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"

namespace tb {

TB_ENUM_NAMES(TextAnchor, 9, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight");

TB_REGISTER_TYPE(Text) {
    t.base("Graphic");
    TB_FIELD(text);
    TB_FIELD(fontSize);
    TB_FIELD(alignment);
    TB_FIELD(bold);
    TB_FIELD(wrap);
    TB_FIELD(lineSpacing);
    TB_OP(SetText);
}

}  // namespace tb
