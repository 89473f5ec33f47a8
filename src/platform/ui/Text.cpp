#include "platform/ui/Text.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"

namespace tb {

TB_ENUM_NAMES(TextAnchor, 9, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

TB_REGISTER_TYPE(Text) {
    t.base("Graphic");
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
    t.field("bold", &Text::bold);
    t.field("wrap", &Text::wrap);
    t.field("lineSpacing", &Text::lineSpacing);
    t.op("SetText", &Text::setText);
}

}  // namespace tb
