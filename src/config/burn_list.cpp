// The CD screen's burn list: its rows with their pause arrows, adding, removing and dropping tracks, and the
// list's menu.
#include "config/burn_list.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "config/cd_burner.h"
#include "core/app_settings.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/layout_scripts.h"
#include "core/screen_scale.h"
#include "core/text_fill.h"
#include "core/script.h"
#include "core/text_formats.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "gfx/text_fit.h"
#include "platform/burn/burn.h"
#include "platform/log/debug_log.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_menu.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_sprite.h"

namespace {

// Shows the tracks picked for a CD with their lengths and pauses, and keeps the burner's count of
// used seconds in step as tracks are added or removed and pauses changed. A row reaches the list
// through its parent and the burner through the list, and either may be missing. Arrows and menu
// entries call back through functors. In each frame the list draws its ground, has the base class
// draw the rows, and then checks whether a dragged file is over it or was just dropped. A track is
// taken only if its length and the standard gap fit the remaining capacity.
constexpr int kListTitle = 99;
constexpr int kCountFormat = 100;
constexpr int kRemoveTrack = 98;
constexpr int kClearList = 114;
constexpr uint32_t kBlack = 0xFF000000;
// Room for the name between the number column and the length.
constexpr float kNameWidth = 138.0f;

// A missing sprite counts as height 0, so the layout still works out without its picture.
float SpriteHeight(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

struct BurnRowSprites
{
    Sprite* track = nullptr;
    Sprite* space = nullptr;
    Sprite* trackOver = nullptr;
    Sprite* spaceOver = nullptr;
};

const BurnRowSprites& GetBurnRowSprites()
{
    static BurnRowSprites sprites;
    static const SpriteManager* lookedUpIn = nullptr;
    const SpriteManager* manager = GetGlobalScope().spriteManager;
    // The sprites are looked up once for each sprite manager. When another manager takes over, its
    // sprites replace the old pointers; while there is none, the last ones found are returned.
    if (manager && manager != lookedUpIn) {
        lookedUpIn = manager;
        sprites.track = FindInterfaceSprite("CDTrackBurnBox");
        sprites.space = FindInterfaceSprite("CDSpaceBurnBox");
        sprites.trackOver = FindInterfaceSprite("CDTrackBurnBoxOver");
        sprites.spaceOver = FindInterfaceSprite("CDSpaceBurnBoxOver");
    }
    return sprites;
}

// What an empty row takes: both boxes and the gaps.
float BurnRowHeight()
{
    const BurnRowSprites& sprites = GetBurnRowSprites();
    return SpriteHeight(sprites.track) + SpriteHeight(sprites.space) + ScaledY(2.0f);
}

float BurnRowWidth()
{
    const Sprite* track = GetBurnRowSprites().track;
    // Without the track sprite only the gap remains.
    return (track ? static_cast<float>(track->GetWidth()) : 0.0f) + ScaledX(2.0f);
}

bool HasWavExtension(const std::string& path)
{
    // Only what follows the last dot counts, in either case: "a.WAV" passes, "a.wav.tmp" does not,
    // and a path without a dot fails.
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && strcasecmp(path.c_str() + dot + 1, "wav") == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------------------------

cBurnListEntry::cBurnListEntry(cBurnList* list, const std::string& trackName, const std::string& path,
                               int32_t lengthSeconds, int32_t pauseSeconds)
    : cWavListEntry(nullptr, path, static_cast<uint64_t>(std::max<int64_t>(0, GetFileSizeByName(path))), 0),
      name(trackName), length(lengthSeconds), pause(pauseSeconds)
{
    // The base class is given no parent, so it is set here; GetBurnList finds the list through it.
    parent = list;
    width = BurnRowWidth();
    height = BurnRowHeight();
    // The shortened name is worked out once and kept for drawing, while name holds the full text.
    FitTextToWidth(name, shownName_, FindInterfaceFont("Goth_bold_plugin_comp"), ScaledX(kNameWidth));
    // Each press and each auto-repeat pulse steps the pause once.
    const ButtonDescriptor left = {"NumArrowLeftOff", "NumArrowLeftOn", "NumArrowLeftOver", "NumArrowLeftColl",
                                   nullptr, 0, BUTTON_REPEATING};
    const ButtonDescriptor right = {"NumArrowRightOff", "NumArrowRightOn", "NumArrowRightOver", "NumArrowRightColl",
                                    nullptr, 0, BUTTON_REPEATING};
    leftArrow_ = new cInterfaceButton(this, &left);
    leftArrow_->SetListener(new TSpecificFunctor<cBurnListEntry>(this, &cBurnListEntry::DecreasePause), 0);
    rightArrow_ = new cInterfaceButton(this, &right);
    rightArrow_->SetListener(new TSpecificFunctor<cBurnListEntry>(this, &cBurnListEntry::IncreasePause), 0);
}

cBurnListEntry::~cBurnListEntry()
{
    // The row owns both arrows, whose listeners point back at it.
    delete leftArrow_;
    delete rightArrow_;
}

cBurnList* cBurnListEntry::GetBurnList() const
{
    // Null when the parent is not a burn list, so callers test the result.
    return dynamic_cast<cBurnList*>(parent);
}

float cBurnListEntry::GetHeight() const
{
    // Computed from the current sprites on each call, not taken from the height stored by the
    // constructor.
    return BurnRowHeight();
}

float cBurnListEntry::GetWidth() const
{
    return BurnRowWidth();
}

bool cBurnListEntry::IsOverArrow() const
{
    return leftArrow_->HasFlags(BUTTON_HOVERED) || rightArrow_->HasFlags(BUTTON_HOVERED);
}

uint32_t cBurnListEntry::IncreasePause(void*, void*)
{
    cBurnList* list = GetBurnList();
    cCDBurner* owner = list ? list->GetOwner() : nullptr;
    // Filling the disc exactly is allowed: with a capacity of 4800, a use of 4799 may still grow
    // by one and 4800 may not.
    if (owner && owner->used + 1 <= owner->capacity) {
        // The pause and the burner's count move together, because RemoveTrack later subtracts the
        // row's length plus its pause as it then stands.
        ++pause;
        ++owner->used;
        owner->UpdateIndicator();
    }
    // Done even when the pause could not grow.
    StopPreview();
    GetGlobalScope().inputState.ClearMark();
    return 0;
}

uint32_t cBurnListEntry::DecreasePause(void*, void*)
{
    cBurnList* list = GetBurnList();
    cCDBurner* owner = list ? list->GetOwner() : nullptr;
    // The pause never goes below 0, so the burner's count gives back only seconds this row had
    // added.
    if (owner && pause > 0) {
        --pause;
        --owner->used;
        owner->UpdateIndicator();
    }
    StopPreview();
    GetGlobalScope().inputState.ClearMark();
    return 0;
}

void cBurnListEntry::RenderItem(float atX, float atY, bool, bool)
{
    // The row remembers where it was last drawn before anything asks whether the mouse is over it.
    x = atX;
    y = atY;
    cBurnList* list = GetBurnList();
    if (!list) {
        ASSERT_AT(false, "CDBurner", 631);
        return;
    }
    const BurnRowSprites& sprites = GetBurnRowSprites();
    InputState& input = GetGlobalScope().inputState;
    // The pause box sits under the track box, one scaled unit apart.
    const float spaceY = atY + SpriteHeight(sprites.track) + ScaledY(1.0f);
    if (sprites.track)
        sprites.track->Draw(atX, atY, kWhiteColour);
    if (sprites.space)
        sprites.space->Draw(atX, spaceY, kWhiteColour);
    const bool over = IsMouseOver();
    // The highlight is drawn over the plain boxes, and only while neither mouse button is held.
    if (over && !input.GetLeftButton().down && !input.GetRightButton().down) {
        if (sprites.trackOver)
            sprites.trackOver->Draw(atX, atY, kWhiteColour);
        if (sprites.spaceOver)
            sprites.spaceOver->Draw(atX, spaceY, kWhiteColour);
    }

    char number[16];
    // Rows count from 0 and are shown from 1 with at least two digits: row 0 prints "01", row 11
    // prints "12".
    std::snprintf(number, sizeof(number), "%02.0f", static_cast<double>(list->currentRow + 1));
    if (Font* bold = FindInterfaceFont("Goth_bold_plugin"))
        bold->DrawText(atX + ScaledX(25.0f), atY, number, kWhiteColour, 0);
    if (Font* compact = FindInterfaceFont("Goth_bold_plugin_comp"))
        compact->DrawText(atX + ScaledX(25.0f), atY + ScaledY(15.0f), shownName_.c_str(), kWhiteColour, 0);
    if (Font* times = FindInterfaceFont("Goth_15pt")) {
        std::string text;
        FormatTime(length, text, true);
        // With FONT_RIGHT the x is the right edge, so the length and the pause below it end in the
        // same column.
        times->DrawText(atX + ScaledX(210.0f), atY + ScaledY(4.0f), text.c_str(), kBlack, FONT_RIGHT);
        // The pause in seconds: minutes and seconds would run under the arrows.
        text = std::to_string(pause);
        times->DrawText(atX + ScaledX(210.0f), atY + ScaledY(36.0f), text.c_str(), kWhiteColour, FONT_RIGHT);
    }
    // The arrows have no fixed place of their own; they are put beside the pause each time the row
    // is drawn.
    leftArrow_->Render(atX + ScaledX(156.0f), atY + ScaledY(35.0f));
    rightArrow_->Render(atX + ScaledX(169.0f), atY + ScaledY(35.0f));

    // Reacts to the press, not to the button being held, so the menu is not opened again in each
    // frame.
    if (over && input.GetRightButton().JustPressed())
        list->OpenMenu();
    PollLoad();
    StopPreviewOnMove();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The list
// ---------------------------------------------------------------------------------------------------------------

cBurnList::cBurnList(cCDBurner* owner, float listWidth, float listHeight, Font* rowFont, uint32_t listFlags)
    : cInterfaceListSingle(owner, listWidth, listHeight, rowFont, listFlags), owner_(owner)
{
    background_ = FindInterfaceSprite("FileManagerMain");
    const float rowHeight = BurnRowHeight();
    // A height of zero is not passed on; the list then keeps the row height it had.
    if (rowHeight > 0.0f) {
        SetRowHeight(rowHeight);
        SetVisibleRows(visibleRows);
    }
    columnWidth = BurnRowWidth();

    const GlobalScope& scope = GetGlobalScope();
    // The settings may be missing; the menu texts then get no extra offset.
    const float textY = scope.appSettings ? scope.appSettings->GetMenuTextOffsetY() : 0.0f;
    menu_ = new cInterfaceMenu("BurnListMenu", FindInterfaceFont("Goth_15pt"));
    // Pairs each text number with the method it runs, so one more command is one more row here.
    const struct
    {
        int text;
        uint32_t (cBurnList::*action)(void*, void*);
    } rows[] = {{kRemoveTrack, &cBurnList::RemoveTrack}, {kClearList, &cBurnList::OnClearListMenu}};
    for (const auto& row : rows) {
        MenuEntryDescriptor descriptor{GetText(row.text), new TSpecificFunctor<cBurnList>(this, row.action), 0, 0, 0,
                                       0, scope.appSettings ? scope.appSettings->GetMenuEntryOffsetX() : 0.0f, textY,
                                       0.0f};
        menu_->AddEntry(&descriptor);
    }

    // Used as they stand when the layout script cannot be loaded or has no "Layout" node.
    float barX = 241.0f;
    float barY = -12.0f;
    float offset = -3.0f;
    Script layout;
    bool scaled = true;
    if (LoadLayoutScript("CDBurnList", layout, false) && layout.EnterNode("Layout")) {
        layout.GetFloat("X", barX);
        layout.GetFloat("Y", barY);
        layout.GetFloat("Offset", offset);
        layout.LeaveNode();
        // A script made for one resolution already holds final positions; scaling it again would
        // shift the bar. The built-in values are scaled.
        scaled = !layout.IsResolutionSpecific();
    }
    if (scaled) {
        barX = ScaledX(barX);
        barY = ScaledY(barY);
        offset = ScaledY(offset);
    }
    // The offset is added to the list's height, so the built-in negative value makes the bar a
    // little shorter than the list.
    SetScrollBarPlacement(barX - ScaledX(0.4f), barY, height + offset);
}

cBurnList::~cBurnList()
{
    delete menu_;
}

cBurnListEntry* cBurnList::TrackAt(int32_t index) const
{
    // Null when the entry is not a burn row.
    return dynamic_cast<cBurnListEntry*>(EntryAt(index));
}

void cBurnList::OpenMenu()
{
    if (!menu_) {
        ASSERT_AT(false, "CDBurner", 663);
        return;
    }
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->Open(this, menu_, -1.0f, -1.0f);
}

bool cBurnList::AddTrack(cWavListEntry* entry)
{
    if (!entry || !owner_)
        return false;
    // A negative duration counts as 0, so it cannot lower the used time.
    const int32_t length = std::max(0, entry->durationSeconds);
    // The gap counts for each track, the first included. With 4000 used, a gap of 2 and a capacity
    // of 4800, a track of 798 seconds just fits and one of 799 is refused.
    if (owner_->used + owner_->trackGap + length > owner_->capacity)
        return false;
    // A new row is built from the entry's name and path; the dragged entry itself is not moved
    // into this list.
    auto* track = new cBurnListEntry(this, entry->displayName, entry->GetPath(), length, owner_->trackGap);
    AddEntry(track);
    // Scrolls to the new track, which is always the last.
    EnsureVisible(GetEntryCount() - 1);
    // Adds exactly the length and pause the row was built with, so that removing it brings the
    // count back.
    owner_->used += length + owner_->trackGap;
    owner_->UpdateIndicator();
    // The engine may be missing. The count already includes the new row, so the first track is
    // passed as number 1.
    if (BurnEngine* engine = owner_->GetEngine())
        engine->AddTrack(entry->GetPath(), GetEntryCount(), owner_->trackGap);
    return true;
}

uint32_t cBurnList::RemoveTrack(void*, void*)
{
    // Works on the selected row, not on the one under the mouse.
    cBurnListEntry* track = TrackAt(selection);
    ASSERT_AT(track != nullptr, "CDBurner", 762);
    if (!track || !owner_)
        return 0;
    // The seconds are given back while the row still exists; track is not used after
    // RemoveSelectedEntry.
    owner_->used -= track->length + track->pause;
    owner_->UpdateIndicator();
    // The view stays where it was, as far as the shorter list lets it.
    const int32_t top = topRow;
    RemoveSelectedEntry();
    // With 10 tracks left and 8 visible, a top row of 5 becomes 2; when all tracks fit it becomes
    // 0.
    topRow = std::clamp(top, 0, std::max(0, GetEntryCount() - visibleRows));
    // Brings the bar in line with the top row just set.
    if (scrollBar)
        scrollBar->SetValue(static_cast<float>(topRow), 0);
    return 0;
}

uint32_t cBurnList::OnClearListMenu(void*, void*)
{
    // The pop-up goes first, as before every question: the dialog takes the press that chose the row.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && holder->menu == menu_)
        holder->Forget(menu_);
    // Nothing is removed here; the question and what follows from it belong to the burner.
    if (owner_)
        owner_->ConfirmClearList(this, nullptr);
    return 0;
}

bool cBurnList::Accepts(const cInterfaceObject* dragged) const
{
    // Burn rows are wav entries too, so they are excluded by their own type; dragging a row of
    // this list onto it adds no second copy. A null object fails the first cast.
    const auto* wav = dynamic_cast<const cWavListEntry*>(dragged);
    if (!wav || dynamic_cast<const cBurnListEntry*>(dragged) || wav->GetFileKind() != FILE_KIND_WAV || !owner_)
        return false;
    // The same limit as in AddTrack, tested here so that the drag can show beforehand whether a
    // drop would be taken.
    return HasWavExtension(wav->GetPath()) && wav->IsCDAudioFormat() &&
           owner_->used + owner_->trackGap + wav->durationSeconds <= owner_->capacity;
}

void cBurnList::UpdateDrop()
{
    InputState& input = GetGlobalScope().inputState;
    if (!input.IsDragging() || input.dragKind != DRAG_FILE_ENTRY)
        return;
    // Cleared in each frame of a file drag and set again only if this list would take the file.
    input.dropAllowed = 0;
    const MouseRecord& mouse = input.GetLiveMouse();
    // The left and top edges belong to the list, the right and bottom ones do not.
    const bool inside = mouse.x >= x && mouse.x < x + width && mouse.y >= y && mouse.y < y + height;
    // Accepts also proves the object's type, which the static_cast at the drop relies on.
    if (!inside || !Accepts(input.dragObject))
        return;
    input.dropAllowed = 1;
    // The frame in which the button goes up is the drop.
    if (!(mouse.buttons & MOUSE_LEFT_DOWN))
        AddTrack(static_cast<cWavListEntry*>(input.dragObject));
}

void cBurnList::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (background_)
        background_->Draw(atX, atY, kWhiteColour);
    if (Font* bold = FindInterfaceFont("Goth_bold_plugin"))
        bold->DrawText(atX + ScaledX(13.0f) + 5.0f, atY + ScaledY(7.0f), GetText(kListTitle), kWhiteColour, 0);
    // The rows start inside the frame, below the title.
    cInterfaceListSingle::Render(atX + ScaledX(6.0f), atY + ScaledY(30.0f));
    // The base class was given the inner position; the outer one is restored because UpdateDrop
    // tests the mouse against x and y.
    x = atX;
    y = atY;
    if (Font* compact = FindInterfaceFont("Goth_bold_plugin_comp")) {
        // The number of tracks takes the place of "%d" in the translated text.
        const std::string line = FillText(GetText(kCountFormat), "%d", std::to_string(GetEntryCount()));
        // Right-aligned inside the list's ground, whatever width the shared ground has.
        const float right = background_ ? atX + static_cast<float>(background_->GetWidth()) - ScaledX(8.0f)
                                        : atX + ScaledX(238.0f) - 5.0f;
        compact->DrawText(right, atY + ScaledY(409.0f), line.c_str(), kWhiteColour, FONT_RIGHT);
    }
    // Comes last, after the position is restored. A track dropped now is therefore first drawn in
    // the next frame.
    UpdateDrop();
}
