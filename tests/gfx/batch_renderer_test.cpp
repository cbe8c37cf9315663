// The batch renderer: how many draw calls and texture sets it makes, the vertices it writes, and what those
// draw on Mesa.
#include <gtest/gtest.h>

#include <array>

#include "common/device_fixture.h"
#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "common/gfx_fixture.h"
#include "gfx/sprite.h"
#include "gfx/texture_manager.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
const float kWholeTexture[4] = {0, 0, 1, 1};

// Each test drives the renderer of the global scope and checks what reached the device, as
// recorded calls in recorder_ or as pixels. Textures made with Texture() belong to the fixture,
// which releases them in TearDown, so a test never does.
class BatchTest : public GfxTest
{
protected:
    BatchRenderer& Renderer() { return *GetGlobalScope().batchRenderer; }

    // A slot holding a texture of one colour, as the texture manager would hand it out.
    TextureSlot Slot(IDirect3DTexture9* texture)
    {
        // The slot borrows the pointer without adding a reference, so it must not be used after
        // the fixture has released its textures.
        TextureSlot slot{};
        slot.texture = texture;
        slot.width = 2;
        slot.height = 2;
        slot.format = D3DFMT_A8R8G8B8;
        return slot;
    }
    void TearDown() override
    {
        for (IDirect3DTexture9* texture : textures_)
            texture->Release();
        GfxTest::TearDown();
    }
    IDirect3DTexture9* Texture(uint32_t argb)
    {
        textures_.push_back(MakeTexture(2, 2, Filled(argb)));
        return textures_.back();
    }
    static std::vector<uint32_t> Filled(uint32_t argb) { return std::vector<uint32_t>(4, argb); }

    std::vector<IDirect3DTexture9*> textures_;
};

// A batch holds 256 quads, so 300 come out as 256 + 44. A quad takes four vertices and two
// triangles: 1024 vertices and 512 triangles in the first call, 176 and 88 in the second.
TEST_F(BatchTest, ThreeHundredQuadsAreDrawnAsTwoHundredFiftySixThenFortyFour)
{
    IDirect3DTexture9* texture = Texture(kWhite);
    TextureSlot slot = Slot(texture);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Renderer().BeginBatch(&slot);
    for (int i = 0; i < 300; ++i) {
        const float box[4] = {static_cast<float>(i % 60), 0, static_cast<float>(i % 60 + 1), 1};
        Renderer().AddQuad(box, kWholeTexture, kWhite);
        // The index starts at 0, so 254 is the 255th quad. The AddQuad after it has to draw by
        // itself, without waiting for a 257th quad or for EndBatch.
        if (i == 254) {
            EXPECT_TRUE(recorder_->Draws().empty()) << "nothing is drawn before the batch is full";
        }
        if (i == 255) {
            ASSERT_EQ(recorder_->Draws().size(), 1u) << "the 256th quad fills the batch";
        }
    }
    Renderer().EndBatch();
    device_->EndScene();

    const std::vector<RecordedDraw>& draws = recorder_->Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const RecordedDraw& draw : draws) {
        EXPECT_TRUE(draw.indexed);
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.texture, texture);
    }
    EXPECT_EQ(draws[0].primitives, 512u);
    EXPECT_EQ(draws[0].vertices.size(), 1024u);
    EXPECT_EQ(draws[1].primitives, 88u);
    EXPECT_EQ(draws[1].vertices.size(), 176u);
    EXPECT_EQ(recorder_->StreamSource(), Renderer().quadBuffer);
}

TEST_F(BatchTest, AnEmptyBatchDrawsNothingAndGivesTheQuadBufferBack)
{
    // Beginning binds the batch's own vertex buffer before a quad is added, so ending has to bind
    // the quad buffer again even when there is nothing to draw.
    Renderer().BeginBatch(nullptr);
    EXPECT_EQ(recorder_->StreamSource(), Renderer().batchBuffer);
    Renderer().EndBatch();
    EXPECT_TRUE(recorder_->Draws().empty());
    EXPECT_EQ(recorder_->StreamSource(), Renderer().quadBuffer);
    EXPECT_EQ(Renderer().batchVertices, 0u);
}

TEST_F(BatchTest, ATextureIsSetOnlyWhenItChangesAndAgainAfterTheStatesAreRestored)
{
    IDirect3DTexture9* a = Texture(kWhite);
    IDirect3DTexture9* b = Texture(kWhite);
    TextureSlot slotA = Slot(a);
    const float box[4] = {0, 0, 4, 4};
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Renderer().DrawTexturedQuad(a, box, kWholeTexture, kWhite);
    Renderer().DrawTexturedQuad(a, box, kWholeTexture, kWhite);
    EXPECT_EQ(recorder_->TextureSets(), (std::vector<IDirect3DBaseTexture9*>{a}));

    // A restore makes the renderer forget which texture it set last, so the same one goes to the
    // device again: two sets in all.
    Renderer().RestoreStates();
    Renderer().DrawTexturedQuad(a, box, kWholeTexture, kWhite);
    EXPECT_EQ(recorder_->TextureSets().size(), 2u);

    // A batch sets its texture; the immediate draws after it skip the same one and set another.
    recorder_->ClearRecord();
    // The texture a was already the last one set, yet it is recorded once more. After the batch,
    // drawing with a adds nothing and b adds one set, which gives {a, b}.
    Renderer().BeginBatch(&slotA);
    Renderer().AddQuad(box, kWholeTexture, kWhite);
    Renderer().EndBatch();
    Renderer().DrawTexturedQuad(a, box, kWholeTexture, kWhite);
    Renderer().DrawTexturedQuad(b, box, kWholeTexture, kWhite);
    EXPECT_EQ(recorder_->TextureSets(), (std::vector<IDirect3DBaseTexture9*>{a, b}));

    // Untextured drawing after a restore sets "no texture" too.
    Renderer().RestoreStates();
    recorder_->ClearRecord();
    // "Forgotten" must differ from "no texture": if the restore merely noted a null texture, this
    // first call would skip the set and could draw with an old texture still bound. The second
    // call finds null already set and adds nothing.
    Renderer().FillRect(box, kWhite);
    Renderer().FillRect(box, kWhite);
    EXPECT_EQ(recorder_->TextureSets(), (std::vector<IDirect3DBaseTexture9*>{nullptr}));
    device_->EndScene();
}

// Direct3D 9 puts pixel centres on whole coordinates, so a quad moved by half a pixel covers whole
// pixels and its texels line up with them: edge 10 becomes 9.5 and edge 30 becomes 29.5. Lines run
// through the centres and keep their numbers.
TEST_F(BatchTest, QuadCornersSitHalfAPixelUpAndLeftButLinesDoNot)
{
    const float box[4] = {10, 20, 30, 40};
    const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float line[4] = {1, 2, 3, 4};
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Renderer().DrawTexturedQuad(nullptr, box, uv, 0xFF123456);
    Renderer().DrawLine(line, kWhite);
    Renderer().DrawColouredQuad(0, 0, 1, 8, 0, 2, 0, 8, 3, 8, 8, 4);
    device_->EndScene();

    const std::vector<RecordedDraw>& draws = recorder_->Draws();
    ASSERT_EQ(draws.size(), 3u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLEFAN);
    const RecordedVertex& topLeft = draws[0].vertices[0];
    // A fan goes round the box, so vertex 2 is the corner opposite vertex 0. In the strip checked
    // further down, vertex 2 is the bottom-left corner instead.
    const RecordedVertex& bottomRight = draws[0].vertices[2];
    EXPECT_FLOAT_EQ(topLeft.x, 9.5f);
    EXPECT_FLOAT_EQ(topLeft.y, 19.5f);
    EXPECT_FLOAT_EQ(bottomRight.x, 29.5f);
    EXPECT_FLOAT_EQ(bottomRight.y, 39.5f);
    EXPECT_FLOAT_EQ(topLeft.u, 0.25f);
    EXPECT_FLOAT_EQ(bottomRight.v, 1.0f);
    EXPECT_EQ(topLeft.colour, 0xFF123456u);
    EXPECT_FLOAT_EQ(topLeft.rhw, 1.0f);

    EXPECT_EQ(draws[1].type, D3DPT_LINELIST);
    ASSERT_EQ(draws[1].vertices.size(), 2u);
    EXPECT_FLOAT_EQ(draws[1].vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[1].y, 4.0f);

    // A strip takes the corners as given: top-left, top-right, bottom-left, bottom-right.
    EXPECT_EQ(draws[2].type, D3DPT_TRIANGLESTRIP);
    ASSERT_EQ(draws[2].vertices.size(), 4u);
    EXPECT_EQ(draws[2].vertices[2].colour, 3u);
    EXPECT_FLOAT_EQ(draws[2].vertices[2].y, 7.5f);
}

// The outline clamps the edges in the caller's own array: -5 becomes 0, and 2000 becomes 1280
// across and 960 down. A caller that still needs the old values has to keep a copy.
TEST_F(BatchTest, TheQuadOutlineCutsTheCallersBoxToTheLargestScreen)
{
    float box[4] = {-5, -5, 2000, 2000};
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Renderer().DrawQuadOutline(box, kWhite);
    device_->EndScene();
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(box[1], 0.0f);
    EXPECT_EQ(box[2], 1280.0f);
    EXPECT_EQ(box[3], 960.0f);
    const std::vector<RecordedDraw>& draws = recorder_->Draws();
    ASSERT_EQ(draws.size(), 4u);
    // The right edge runs down the last column inside the box.
    EXPECT_FLOAT_EQ(draws[1].vertices[0].x, 1279.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[1].y, 959.0f);
}

TEST_F(BatchTest, RectanglesAndOutlinesCoverExactlyTheirPixels)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // These are position and size, not edges: columns 4 to 4 + 10 - 1 = 13 and rows 6 to 6 + 5 - 1
    // = 10. The outline below is given the same way and ends at column 37, row 15.
    FillRect(4, 6, 10, 5, 0xFFFF0000);
    const float outline[4] = {30, 10, 8, 6};
    Renderer().DrawRectOutline(outline, 0xFF00FF00);
    device_->EndScene();

    EXPECT_EQ(PixelAt(4, 6), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(13, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(14, 10), 0xFF000000u);
    EXPECT_EQ(PixelAt(13, 11), 0xFF000000u);
    EXPECT_EQ(PixelAt(3, 6), 0xFF000000u);
    EXPECT_EQ(PixelAt(30, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(37, 15), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(33, 12), 0xFF000000u);
}

TEST_F(BatchTest, TexturesModulateAndBlendWithTheVertexColour)
{
    IDirect3DTexture9* grey = Texture(0xFF808080);
    IDirect3DTexture9* halfRed = Texture(0x80FF0000);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    const float left[4] = {0, 0, 8, 8};
    const float middle[4] = {10, 0, 18, 8};
    const float right[4] = {20, 0, 28, 8};
    Renderer().DrawTexturedQuad(grey, left, kWholeTexture, 0xFF00FFFF);
    // Alpha 0x80 is about 0.502, so red becomes 255 x 0.502 = 128 (0x80) and the blue ground keeps
    // 255 x 0.498 = 127 (0x7F).
    Renderer().DrawTexturedQuad(halfRed, middle, kWholeTexture, kWhite);
    // No texture: the vertex colour as it stands.
    Renderer().DrawTexturedQuad(nullptr, right, kWholeTexture, 0xFF20C040);
    device_->EndScene();

    EXPECT_TRUE(ColoursNear(0xFF008080, PixelAt(4, 4), 2));
    EXPECT_TRUE(ColoursNear(0xFF80007F, PixelAt(14, 4), 2));
    EXPECT_EQ(PixelAt(24, 4), 0xFF20C040u);
}


// Sprites collected between BeginCollecting and EndCollecting: sprites of one sheet drawn apart from a box between
// them come out as one draw call at the end, a box drawn over collected sprites has them drawn first, a sprite of
// an earlier sheet over one of a later sheet has the later one drawn first, and outside collecting a sprite is
// drawn at once.
TEST_F(BatchTest, SpritesAreDrawnSheetBySheetInTheirOrderOnTheScreen)
{
    IDirect3DTexture9* sheet = Texture(kWhite);
    TextureSlot slot = Slot(sheet);
    // The edges not set here stay 0, so the sprite covers the whole 2 x 2 sheet. Drawn at (10, 10)
    // it reaches from 10 to 12 both ways, which the overlaps below count on.
    Sprite glyph{};
    glyph.texture = &slot;
    glyph.right = 1.0f;
    glyph.bottom = 1.0f;
    ASSERT_EQ(glyph.GetWidth(), 2);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);

    Renderer().BeginCollecting();
    glyph.Draw(10, 10, kWhite);
    glyph.Draw(12, 10, kWhite);
    // The box is x, y, width and height. It reaches from 100 to 110 and touches no waiting sprite,
    // so overtaking them cannot change the picture.
    Renderer().FillRect(std::array<float, 4>{100, 100, 10, 10}.data(), kWhite);
    glyph.Draw(50, 50, kWhite);
    ASSERT_EQ(recorder_->Draws().size(), 1u) << "the box, clear of the text, does not wait";
    Renderer().EndCollecting();
    ASSERT_EQ(recorder_->Draws().size(), 2u);
    EXPECT_TRUE(recorder_->Draws()[1].indexed);
    EXPECT_EQ(recorder_->Draws()[1].primitives, 6u) << "three sprites in one call";
    EXPECT_EQ(recorder_->Draws()[1].texture, sheet);

    recorder_->ClearRecord();
    Renderer().BeginCollecting();
    glyph.Draw(10, 10, kWhite);
    // This box covers 11 to 15 across and 9 to 13 down, so it overlaps the sprite. If it overtook
    // the sprite as the first box did, it would end up underneath, so the waiting sprite has to be
    // drawn before it.
    Renderer().FillRect(std::array<float, 4>{11, 9, 4, 4}.data(), 0xFF000000);
    ASSERT_EQ(recorder_->Draws().size(), 2u);
    EXPECT_TRUE(recorder_->Draws()[0].indexed) << "the sprite under the box goes first";
    EXPECT_FALSE(recorder_->Draws()[1].indexed);
    Renderer().EndCollecting();
    EXPECT_EQ(recorder_->Draws().size(), 2u) << "nothing left to draw";

    IDirect3DTexture9* other = Texture(0xFF00FF00);
    TextureSlot otherSlot = Slot(other);
    Sprite second = glyph;
    second.texture = &otherSlot;
    recorder_->ClearRecord();
    Renderer().BeginCollecting();
    glyph.Draw(10, 10, kWhite);
    second.Draw(40, 40, kWhite);
    // Back to the first sheet: this sprite may join the ones already waiting there, because it
    // does not touch the later sheet's sprite at (40, 40).
    glyph.Draw(60, 60, kWhite);
    EXPECT_TRUE(recorder_->Draws().empty()) << "apart from each other, all wait";
    // Joining the first sheet would put this sprite under the green one in the same place. Both
    // sheets are therefore drawn in the order of their first use, and this sprite waits alone
    // until EndCollecting makes the third draw.
    glyph.Draw(40, 40, kWhite);
    ASSERT_EQ(recorder_->Draws().size(), 2u) << "over the later sheet's sprite: both sheets go first";
    EXPECT_EQ(recorder_->Draws()[0].texture, sheet);
    EXPECT_EQ(recorder_->Draws()[1].texture, other);
    Renderer().EndCollecting();
    ASSERT_EQ(recorder_->Draws().size(), 3u);
    EXPECT_EQ(recorder_->Draws()[2].texture, sheet);

    recorder_->ClearRecord();
    glyph.Draw(10, 10, kWhite);
    EXPECT_EQ(recorder_->Draws().size(), 1u) << "not collecting: drawn at once";
    ASSERT_EQ(device_->EndScene(), D3D_OK);
}

} // namespace
