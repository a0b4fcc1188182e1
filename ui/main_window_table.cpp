/*
 * Holds the main window's whole layout as compile-time data: the two combo boxes' item lists, one
 * row per control in stacking order, and the window's own definition built on them. Each row names
 * the MainControl it makes, its parent (the window or one of the two group boxes), its place, tab
 * stop, caption and looks; combo box rows add their items and first selection, and picture box
 * rows add an asset and a fit. idsCoverEveryRow checks the rows against mainControlCount at
 * compile time, and mainWindowDef hands out the one definition that main_window.cpp passes to
 * buildControls.
 */
#include "main_window_table.h"

#include "assets/embedded_assets.h"

#include <array>

namespace quarnel::ui {

namespace {

using K = ControlKind;
using F = FontStyle;

// Each item's value is the number at the end of its caption, 5 up to 20, in rising order; the
// Range row starts on index 0, the item worth 5.
constexpr std::array rangeItems{
    ComboItem{"1～5分", 5},   ComboItem{"1～6分", 6},   ComboItem{"1～7分", 7},
    ComboItem{"1～8分", 8},   ComboItem{"1～9分", 9},   ComboItem{"1～10分", 10},
    ComboItem{"1～11分", 11}, ComboItem{"1～12分", 12}, ComboItem{"1～13分", 13},
    ComboItem{"1～14分", 14}, ComboItem{"1～15分", 15}, ComboItem{"1～16分", 16},
    ComboItem{"1～17分", 17}, ComboItem{"1～18分", 18}, ComboItem{"1～19分", 19},
    ComboItem{"1～20分", 20},
};

// Tenths of a second per problem; 0 runs no timer.
constexpr std::array paceItems{
    ComboItem{"每题2秒", 20},   ComboItem{"每题2.5秒", 25}, ComboItem{"每题3秒", 30},
    ComboItem{"每题4秒", 40},   ComboItem{"每题5秒", 50},   ComboItem{"每题6秒", 60},
    ComboItem{"每题7秒", 70},   ComboItem{"每题8秒", 80},   ComboItem{"每题9秒", 90},
    ComboItem{"每题10秒", 100}, ComboItem{"每题11秒", 110}, ComboItem{"不计时", 0},
};

using M = MainControl;
// A default ControlId names the window itself as parent, so rows using it sit on the window's
// client area and the others inside the Display or Settings group box. The Pace row starts on
// index 5 of paceItems, worth 60 tenths, six seconds a problem.
constexpr ControlId window{};

// Among controls with one parent the first row is on top. Places are relative to the
// parent's client area.
// clang-format off
constexpr std::array controls{
//  id                 name                  kind            parent      left, top, width × height  tab    caption          font        background        align
    ControlDef{M::Banner, "图片框2", K::PictureBox, window, {-12, 361, 443, 61}, false, "", F::System, Fill::ButtonFace, Align::Left,
               {}, -1, Asset::BannerPicture, PictureFit::Stretch}.named("网站横幅"),
    ControlDef{M::Display, "分组框_20_以内分", K::GroupBox, window, {-1, 0, 433, 248}, false, "", F::System, Fill::White, Align::Left},
    ControlDef{M::ShowAll, "单选框_全部显示", K::RadioButton, M::Display, {328, 88, 80, 24}, true, "全部显示", F::System, Fill::White, Align::Left},
    ControlDef{M::HidePart2, "单选框_数2隐藏", K::RadioButton, M::Display, {328, 64, 80, 24}, true, "数2隐藏", F::System, Fill::White, Align::Left},
    ControlDef{M::HidePart1, "单选框_数1隐藏", K::RadioButton, M::Display, {328, 40, 80, 24}, true, "数1隐藏", F::System, Fill::White, Align::Left},
    ControlDef{M::HideWhole, "单选框_和隐藏", K::RadioButton, M::Display, {329, 16, 80, 24}, true, "和或差隐藏", F::System, Fill::White, Align::Left},
    ControlDef{M::Part2, "标签_20以内数2", K::Label, M::Display, {229, 172, 72, 61}, false, "数2", F::Numbers, Fill::ButtonFace, Align::Centre},
    ControlDef{M::Part1, "标签_20以内数1", K::Label, M::Display, {116, 172, 72, 61}, false, "数1", F::Numbers, Fill::ButtonFace, Align::Centre},
    ControlDef{M::Whole, "标签_20以内的和", K::Label, M::Display, {154, 20, 102, 61}, false, "和", F::Numbers, Fill::ButtonFace, Align::Centre},
    ControlDef{M::Diagram, "图片框1", K::PictureBox, M::Display, {1, 8, 432, 240}, false, "", F::System, Fill::ButtonFace, Align::Left,
               {}, -1, Asset::SplitDiagramPicture, PictureFit::OwnSize}.named("分成图"),
    ControlDef{M::Settings, "分组框_20以内分开关", K::GroupBox, window, {8, 256, 416, 104}, false, "Quarnel", F::Text, Fill::ButtonFace, Align::Left},
    // "关\r\n于" is one word that the caption breaks over two lines.
    ControlDef{M::About, "按钮1", K::PushButton, M::Settings, {375, 24, 31, 64}, true, "关\r\n于", F::Text, Fill::Standard, Align::Centre}.named("关于"),
    ControlDef{M::Clock, "时钟1", K::Timer, M::Settings, {216, 64, 26, 26}, false, "", F::System, Fill::Standard, Align::Left},
    // The counter is named by the caption beside it; the lists, named by their value on Linux,
    // are found through the labels beside them.
    ControlDef{M::CounterCaption, "标签1", K::Label, M::Settings, {16, 64, 96, 24}, false, "练习数量：", F::Text, Fill::ButtonFace, Align::Left}.labelling(M::Counter),
    ControlDef{M::Counter, "标签_出题数量", K::Label, M::Settings, {112, 64, 56, 24}, false, "0", F::Text, Fill::ButtonFace, Align::Centre},
    ControlDef{M::Stop, "按钮_停止", K::PushButton, M::Settings, {309, 59, 60, 31}, true, "停止", F::Text, Fill::Standard, Align::Centre},
    ControlDef{M::PaceCaption, "标签6", K::Label, M::Settings, {161, 24, 40, 24}, false, "速度", F::Text, Fill::ButtonFace, Align::Left}.labelling(M::Pace),
    ControlDef{M::Pace, "组合框_时间", K::ComboBox, M::Settings, {201, 24, 98, 20}, true, "", F::Text, Fill::White, Align::Left,
               paceItems, 5},
    ControlDef{M::Start, "按钮_20以内分", K::PushButton, M::Settings, {309, 24, 60, 31}, true, "开始", F::Text, Fill::Standard, Align::Centre},
    ControlDef{M::RangeCaption, "标签2", K::Label, M::Settings, {16, 24, 40, 24}, false, "范围", F::Text, Fill::ButtonFace, Align::Left}.labelling(M::Range),
    ControlDef{M::Range, "组合框_20以内范围", K::ComboBox, M::Settings, {55, 24, 90, 20}, true, "", F::Text, Fill::White, Align::Left,
               rangeItems, 0},
};
// clang-format on

static_assert(idsCoverEveryRow(controls, mainControlCount));

// 435 and 449 are the outer size, frame included, which MainWindow hands to OuterGeometry; with
// the fallback frame of 1, 20, 1 and 1 pixels the client area comes to 433 × 428, the room the
// rows' places are measured in.
constexpr WindowDef mainWindow{"MainWindow",     "Quarnel",    435,     449,
                               Fill::ButtonFace, &programIcon, controls};

} // namespace

// Returns a namespace-scope constexpr object, so the reference stays valid for the whole run and
// each call gives the same definition.
const WindowDef &mainWindowDef()
{
    return mainWindow;
}

} // namespace quarnel::ui
