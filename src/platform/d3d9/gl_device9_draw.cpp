// The GL device's translation of Direct3D states into fixed-function GL, and its draws.
//
// Coordinates: render targets keep their rows top first, so GL window coordinates equal Direct3D's screen
// coordinates and only Present flips. A pre-transformed vertex at (x, y) lands on the centre of pixel (x, y), as in
// Direct3D 9 (GL's centres are at +0.5). Screen-space winding is then the same as Direct3D's but GL counts it the
// other way round: a triangle that Direct3D sees clockwise is counter-clockwise to GL.
//
// Index:
//   [SECTION] GL state at creation
//   [SECTION] Translation tables
//   [SECTION] Applying states
//   [SECTION] Texture stages and samplers
//   [SECTION] Draws
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/d3d9/gl_device9.h"

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] GL state at creation
// ---------------------------------------------------------------------------------------------------------------

void GLDevice9::InitialiseGLState()
{
    // Needs the device's GL context to be current, since every call here goes straight to GL.
    // Later code relies on what is set up here, such as the sampler bindings and the front-face
    // rule.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxTextureUnits_);
    // The smaller of GL's unit count and the stage count becomes the limit, so a unit number below
    // it is also a valid index into samplers_, textures_ and stageStates_.
    maxTextureUnits_ = std::min<GLint>(maxTextureUnits_, D3D_TEXTURE_STAGES);
    glGenFramebuffers(1, &backFramebuffer_);
    glGenFramebuffers(1, &targetFramebuffer_);
    glGenFramebuffers(1, &scratchFramebuffer_);
    glGenSamplers(D3D_TEXTURE_STAGES, samplers_);
    // A bound sampler object overrides the filter and wrap settings of whatever texture is on its
    // unit. The binding is made once here, so ApplySampler only has to change the object's
    // parameters and never the texture's.
    for (GLint unit = 0; unit < maxTextureUnits_; ++unit)
        glBindSampler(static_cast<GLuint>(unit), samplers_[unit]);

    // ApplyStage binds this single pixel to an active unit that has no texture. Its value does not
    // reach the result, because SetCombiner replaces an operation that would read the missing
    // texture with a pass-through.
    const uint32_t white = 0xFFFFFFFF;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

    // Flat shading takes the first vertex's colour in Direct3D.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // ApplyRaster chooses between GL_FRONT and GL_BACK on the strength of this setting, so the two
    // have to change together.
    glFrontFace(GL_CCW);
    // Rows in client memory start on multiples of four bytes in both directions. A row of three
    // 16-bit pixels, for example, holds 6 bytes but takes up 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Translation tables
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Direct3D passes float-valued states through a DWORD parameter as raw bits, so the value has to
// be reinterpreted and not converted. 0x3F800000 gives 1.0, where a cast would give about
// 1065353216.
float FloatFromBits(DWORD bits)
{
    return std::bit_cast<float>(bits);
}

// A D3DCOLOR holds alpha in its top byte, then red, green and blue, while GL wants red first and
// alpha last. 0x80FF4000 becomes about {1.0, 0.251, 0.0, 0.502}.
void ColourToFloats(D3DCOLOR colour, float out[4])
{
    out[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[3] = static_cast<float>(colour >> 24) / 255.0f;
}

// Serves both the alpha test and the depth test. D3DCMP_ALWAYS has no case of its own and comes
// out of the default, as does any value outside the enumeration, so an unknown comparison lets
// everything pass.
GLenum CompareFunction(DWORD compare)
{
    switch (compare) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// D3DBLEND_ONE is handled by the default, together with any value not listed. The two BOTH factors
// must not come here as a source, since they decide the destination too; BlendFactors deals with
// them first.
GLenum BlendFactor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// The source and destination factors of one pair of blend states (the BOTH factors set both at once).
void BlendFactors(DWORD source, DWORD dest, GLenum* glSource, GLenum* glDest)
{
    // With either BOTH factor as the source, dest is ignored. Otherwise the two factors are
    // translated independently of each other.
    if (source == D3DBLEND_BOTHSRCALPHA) {
        *glSource = GL_SRC_ALPHA;
        *glDest = GL_ONE_MINUS_SRC_ALPHA;
    } else if (source == D3DBLEND_BOTHINVSRCALPHA) {
        *glSource = GL_ONE_MINUS_SRC_ALPHA;
        *glDest = GL_SRC_ALPHA;
    } else {
        *glSource = BlendFactor(source);
        *glDest = BlendFactor(dest);
    }
}

// D3DBLENDOP_ADD and unknown values share the default. GL_MIN and GL_MAX compare the unweighted
// colours, so the blend factors have no effect with them.
GLenum BlendEquation(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// D3DTADDRESS_WRAP and unknown values end up as GL_REPEAT. Clamping goes to the edge texel, so the
// border colour is blended in only with D3DTADDRESS_BORDER.
GLint AddressMode(DWORD address)
{
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// GL packs two Direct3D states into one value: the first half of its name is the filter inside a
// level, the second the choice between levels. Linear min with point mip gives
// GL_LINEAR_MIPMAP_NEAREST. Without a mip filter only the base level is sampled. Filters other
// than none and point, anisotropic included, count as linear.
GLint MinFilter(DWORD min, DWORD mip)
{
    const bool linear = min != D3DTEXF_NONE && min != D3DTEXF_POINT;
    switch (mip) {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

// Triangle fans take the default. CheckDraw has already turned away types that VerticesFor does
// not know, so the draws never get here with one of those.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}


// One texture argument as a GL combiner source and operand.
void CombinerArgument(DWORD argument, bool alpha, GLint* source, GLint* operand)
{
    // The low bits select the register; the complement and alpha-replicate flags are separate bits
    // and are handled below, so they have to be masked off before the comparison.
    switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR: // specular colour is not modelled
        *source = GL_PRIMARY_COLOR;
        break;
    case D3DTA_TEXTURE:
        *source = GL_TEXTURE;
        break;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT:
        *source = GL_CONSTANT;
        break;
    default: // current, and the temporary register, which is not modelled
        *source = GL_PREVIOUS;
        break;
    }
    // The alpha half of a combiner accepts only alpha operands, which is why alpha forces them
    // even without D3DTA_ALPHAREPLICATE. The colour half uses them when the flag asks for the
    // alpha value in all three channels.
    const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
    if (alpha || (argument & D3DTA_ALPHAREPLICATE))
        *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets the colour or alpha half of the combiner of the active texture unit from a Direct3D stage operation.
void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, bool textureBound)
{
    // The starting values describe a plain modulate of arg1 and arg2, so a case below sets only
    // what differs from that. argCount matters beyond the final loop: it also limits which
    // arguments are searched for a texture read.
    GLint function = GL_MODULATE;
    GLint scale = 1;
    DWORD args[3] = {arg1, arg2, D3DTA_CURRENT};
    int argCount = 2;
    bool thirdIsAlpha = false;
    switch (op) {
    case D3DTOP_DISABLE: // alpha only: the colour half of a disabled stage never runs
        function = GL_REPLACE;
        args[0] = D3DTA_CURRENT;
        argCount = 1;
        break;
    case D3DTOP_SELECTARG1:
        function = GL_REPLACE;
        argCount = 1;
        break;
    case D3DTOP_SELECTARG2:
        function = GL_REPLACE;
        args[0] = arg2;
        argCount = 1;
        break;
    case D3DTOP_MODULATE2X:
        scale = 2;
        break;
    case D3DTOP_MODULATE4X:
        scale = 4;
        break;
    case D3DTOP_ADD:
        function = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        function = GL_ADD_SIGNED;
        break;
    case D3DTOP_ADDSIGNED2X:
        function = GL_ADD_SIGNED;
        scale = 2;
        break;
    case D3DTOP_SUBTRACT:
        function = GL_SUBTRACT;
        break;
    // GL_INTERPOLATE computes args[0] * args[2] + args[1] * (1 - args[2]), which matches
    // Direct3D's blend of arg1 over arg2. The weight must be an alpha value even in the colour
    // half, hence thirdIsAlpha. With a weight of 0.25 the result is a quarter of arg1 and three
    // quarters of arg2.
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
        function = GL_INTERPOLATE;
        argCount = 3;
        thirdIsAlpha = true;
        args[2] = op == D3DTOP_BLENDDIFFUSEALPHA   ? D3DTA_DIFFUSE
                  : op == D3DTOP_BLENDTEXTUREALPHA ? D3DTA_TEXTURE
                  : op == D3DTOP_BLENDFACTORALPHA  ? D3DTA_TFACTOR
                                                   : D3DTA_CURRENT;
        break;
    // Direct3D's arg0 is the weight here, and GL expects the weight last. Unlike in the blend
    // operations above, it keeps its own colour operand, so each channel can have a different
    // weight.
    case D3DTOP_LERP:
        function = GL_INTERPOLATE;
        argCount = 3;
        args[2] = arg0;
        break;
    // GL_DOT3_RGBA in the colour half writes the dot product to alpha as well, so GL disregards
    // the alpha half's function. GL_COMBINE_ALPHA has no dot-product mode, and the alpha half is
    // given a valid GL_REPLACE instead.
    case D3DTOP_DOTPRODUCT3:
        function = alpha ? GL_REPLACE : GL_DOT3_RGBA;
        argCount = alpha ? 1 : 2;
        break;
    default: // modulate, and the operations fixed-function GL cannot express
        break;
    }
    // As Direct3D: an operation that reads a missing texture passes the current value through instead.
    const bool readsTexture = std::any_of(args, args + argCount, [](DWORD arg) {
        return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
    });
    if (!textureBound && readsTexture) {
        function = GL_REPLACE;
        // The scale has to be reset too, or a MODULATE2X without its texture would double the
        // current value instead of passing it through.
        scale = 1;
        args[0] = D3DTA_CURRENT;
        argCount = 1;
    }
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, function);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
    static const GLenum rgbSources[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static const GLenum alphaSources[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static const GLenum rgbOperands[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum alphaOperands[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    // Arguments past argCount keep whatever an earlier operation left in them. That does no harm,
    // because the chosen function does not read them.
    for (int i = 0; i < argCount; ++i) {
        GLint source = 0;
        GLint operand = 0;
        CombinerArgument(args[i], alpha || (i == 2 && thirdIsAlpha), &source, &operand);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? alphaSources[i] : rgbSources[i], source);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? alphaOperands[i] : rgbOperands[i], operand);
    }
}

} // namespace

// Returns 0 for an unknown type, which CheckDraw takes as the sign of an invalid one. A strip or
// fan gives a nonzero count even for no primitives (0 triangles give 2), so callers must test for
// zero primitives themselves. The arithmetic wraps for huge counts; CheckDraw's upper limit on
// primitives keeps accepted results exact.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Applying states
// ---------------------------------------------------------------------------------------------------------------

void GLDevice9::ApplyStates(bool preTransformed)
{
    // The same kept states lead to different matrices and lighting for pre-transformed vertices,
    // so a change of kind between two draws makes both groups stale even if no state was set. The
    // initial -1 matches neither kind and forces the first draw to apply them.
    const int mode = preTransformed ? 1 : 0;
    if (mode != appliedMode_) {
        dirty_ |= kDirtyTransform | kDirtyLighting;
        appliedMode_ = mode;
    }
    if (dirty_ & kDirtyRaster)
        ApplyRaster();
    if (dirty_ & kDirtyLighting)
        ApplyLighting(preTransformed);
    if (dirty_ & kDirtyTransform)
        ApplyTransform(preTransformed);
    dirty_ = 0;

    // All kept samplers are covered, also those above the unit limit, because the sampler objects
    // exist for every stage. The test against zero skips the loop when nothing has changed.
    for (DWORD sampler = 0; dirtySamplers_ != 0 && sampler < D3D_TEXTURE_STAGES; ++sampler)
        if (dirtySamplers_ & (1u << sampler))
            ApplySampler(sampler);
    dirtySamplers_ = 0;

    // Direct3D ends the texture cascade at the first stage whose colour operation is
    // D3DTOP_DISABLE, whatever the later stages hold. With stages 0 and 1 enabled, 2 disabled and
    // 3 enabled, the count is 2.
    DWORD active = 0;
    while (active < static_cast<DWORD>(maxTextureUnits_) && stageStates_[active][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++active;
    // A different count changes which units must be on, although the stages themselves may not be
    // dirty. Going from 2 to 1, unit 1 has to be switched off or its combiner would still run.
    // SetUpVertexArrays reads activeStages_ as well, so it must come after this.
    if (active != activeStages_) {
        activeStages_ = active;
        dirtyStages_ = kAllStages;
    }
    for (DWORD stage = 0; dirtyStages_ != 0 && stage < D3D_TEXTURE_STAGES; ++stage)
        if (dirtyStages_ & (1u << stage))
            ApplyStage(stage, active);
    dirtyStages_ = 0;
}

// Brings the whole raster group up to date at once. The depth test also depends on whether the
// render target has a depth buffer, so a change of target makes this group stale just as a change
// of state does.
void GLDevice9::ApplyRaster()
{
    const DWORD* rs = renderStates_;
    // Direct3D's clockwise is GL's counter-clockwise here (see the top of this file).
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // GL_FRONT is counter-clockwise to GL and thus clockwise to Direct3D, so D3DCULL_CW culls
        // GL's front faces.
        glEnable(GL_CULL_FACE);
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    if (rs[D3DRS_DITHERENABLE])
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    // GL takes one flag per channel, while Direct3D keeps them as bits of one value. The same mask
    // would also limit glClear.
    const DWORD write = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((write & D3DCOLORWRITEENABLE_RED) != 0, (write & D3DCOLORWRITEENABLE_GREEN) != 0,
                (write & D3DCOLORWRITEENABLE_BLUE) != 0, (write & D3DCOLORWRITEENABLE_ALPHA) != 0);
    // The state holds a float's bits. The lower bound keeps a zero or negative size away from
    // glPointSize, which rejects it.
    glPointSize(std::max(FloatFromBits(rs[D3DRS_POINTSIZE]), 1.0f));

    // The reference is an 8-bit value in Direct3D and a fraction in GL, so 128 becomes about
    // 0.502. The higher bits are dropped.
    if (rs[D3DRS_ALPHATESTENABLE]) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(CompareFunction(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }

    if (rs[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        GLenum source = GL_ONE;
        GLenum dest = GL_ZERO;
        BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &source, &dest);
        // Alpha follows the colour factors and equation unless separate alpha blending is on; only
        // then are the alpha states read.
        GLenum sourceAlpha = source;
        GLenum destAlpha = dest;
        GLenum equationAlpha = BlendEquation(rs[D3DRS_BLENDOP]);
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
            BlendFactors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &sourceAlpha, &destAlpha);
            equationAlpha = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
        }
        glBlendFuncSeparate(source, dest, sourceAlpha, destAlpha);
        glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), equationAlpha);
        float factor[4];
        ColourToFloats(rs[D3DRS_BLENDFACTOR], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    } else {
        glDisable(GL_BLEND);
    }

    // Without a depth buffer there is nothing to test against.
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE && TargetHasDepth())
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // These are set even when the depth test is off. GL neither tests nor writes depth while
    // GL_DEPTH_TEST is disabled, so they take effect only together with it.
    glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

// The outcome depends on the material and on the vertex format as well as on render states,
// because tracking needs a diffuse colour in the vertex. A change to any of these has to mark
// kDirtyLighting.
void GLDevice9::ApplyLighting(bool preTransformed)
{
    const DWORD* rs = renderStates_;
    // Pre-transformed vertices are never lit.
    if (preTransformed || !rs[D3DRS_LIGHTING]) {
        // Without lighting the vertex colour goes to the combiners unchanged as GL_PRIMARY_COLOR.
        // Returning here leaves the material as it was, which is harmless, since turning lighting
        // on or changing the vertex kind runs this again.
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    glEnable(GL_LIGHTING);
    float ambient[4];
    ColourToFloats(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // Tracking must be off before the material is loaded: while it is on, GL ignores glMaterial
    // for the tracked colours and they would keep the last vertex colour.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &material_.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &material_.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &material_.Specular.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material_.Emissive.r);
    // GL accepts shininess only from 0 to 128 and raises an error outside it, leaving the old
    // value in place.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
    if (rs[D3DRS_NORMALIZENORMALS])
        glEnable(GL_NORMALIZE);
    else
        glDisable(GL_NORMALIZE);

    // Material colours taken from the vertex colour; without one Direct3D falls back to the material.
    if (!(fvf_ & D3DFVF_DIFFUSE) || !rs[D3DRS_COLORVERTEX])
        return;
    const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    // GL can track one setting at a time, and only diffuse and ambient have a combined one. Those
    // two therefore come first, then emissive, then specular; a source that is not tracked keeps
    // the material's colour.
    GLenum tracked = 0;
    if (diffuse && ambientSource)
        tracked = GL_AMBIENT_AND_DIFFUSE;
    else if (diffuse)
        tracked = GL_DIFFUSE;
    else if (ambientSource)
        tracked = GL_AMBIENT;
    else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
        tracked = GL_EMISSION;
    else if (rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1)
        tracked = GL_SPECULAR;
    if (tracked) {
        // The tracked setting is chosen before tracking is enabled, because enabling it at once
        // copies the current colour into whatever is selected.
        glColorMaterial(GL_FRONT_AND_BACK, tracked);
        glEnable(GL_COLOR_MATERIAL);
    }
}

void GLDevice9::SetScissorToViewport()
{
    // The result of ScissorTo is not needed here: an empty area leaves an empty scissor, and the
    // draw then changes no pixel.
    glEnable(GL_SCISSOR_TEST);
    const auto left = static_cast<LONG>(viewport_.X);
    const auto top = static_cast<LONG>(viewport_.Y);
    ScissorTo(left, top, left + static_cast<LONG>(viewport_.Width), top + static_cast<LONG>(viewport_.Height),
              renderTarget_->IsBackBuffer());
}

bool GLDevice9::ScissorTo(LONG left, LONG top, LONG right, LONG bottom, bool backBuffer)
{
    // The clip applies only when the area belongs to the back buffer. A viewport spanning 0 to 640
    // with a clip of 100 to 300 leaves 100 to 300, which reaches glScissor as x 100 and width 200.
    if (backBufferClipped_ && backBuffer) {
        left = std::max(left, backBufferClip_.left);
        top = std::max(top, backBufferClip_.top);
        right = std::min(right, backBufferClip_.right);
        bottom = std::min(bottom, backBufferClip_.bottom);
    }
    // An empty scissor still has to be set: a draw with the previous one would land outside.
    const bool empty = left >= right || top >= bottom;
    // After clipping, right can be smaller than left. glScissor rejects a negative size and would
    // keep the old rectangle, so such an area is collapsed to zero first.
    if (empty)
        left = top = right = bottom = 0;
    // Top goes in directly as GL's y, without being subtracted from the height, because rows are
    // stored top first.
    glScissor(left, top, right - left, bottom - top);
    return !empty;
}

void GLDevice9::ApplyTransform(bool preTransformed)
{
    // The viewport always clips; it maps only transformed vertices.
    SetScissorToViewport();
    if (preTransformed) {
        const auto width = static_cast<float>(TargetWidth());
        const auto height = static_cast<float>(TargetHeight());
        // Two units of clip space span the whole target. At a width of 640, sx is 0.003125 and x =
        // 0 maps to -0.9984375, which the viewport turns into 0.5, the centre of the first pixel.
        const float sx = 2.0f / width;
        const float sy = 2.0f / height;
        // Screen pixels to GL's clip space, Direct3D's pixel centres on GL's, z from 0..1 to -1..1.
        const float pixels[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 2, 0, 0.5f * sx - 1.0f, 0.5f * sy - 1.0f, -1, 1};
        // The mapping covers the full target, since the positions are already in its pixels. The
        // kept viewport acts only through the scissor, and its depth range is not applied a second
        // time.
        glViewport(0, 0, static_cast<GLsizei>(TargetWidth()), static_cast<GLsizei>(TargetHeight()));
        glDepthRange(0.0, 1.0);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(pixels);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    glViewport(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
               static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    // Direct3D's row-vector matrices read as GL's column-major ones are already transposed: loading them as they
    // are gives GL the same transform. Direct3D's clip space has z in 0..w and y up; GL's rows are top first here.
    const float clipSpace[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(clipSpace);
    glMultMatrixf(&projection_._11);
    // World and view go into the modelview matrix and not into the projection, because GL computes
    // lighting after the modelview step. The vertex meets world first, then view, as in Direct3D.
    // Modelview also stays the selected matrix mode on leaving.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view_._11);
    glMultMatrixf(&world_._11);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Texture stages and samplers
// ---------------------------------------------------------------------------------------------------------------

void GLDevice9::ApplyStage(DWORD stage, DWORD activeStages)
{
    // Stages beyond the unit limit have no GL unit to select. They can still be marked dirty,
    // since kAllStages covers every Direct3D stage.
    if (stage >= static_cast<DWORD>(maxTextureUnits_))
        return;
    glActiveTexture(GL_TEXTURE0 + stage);
    // Switching texturing off on a fixed-function unit makes it hand the previous colour on. Its
    // combiner settings may go stale meanwhile; they are applied again when the count of active
    // stages grows.
    if (stage >= activeStages) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // A unit without a complete texture would not run its combiner at all.
    glBindTexture(GL_TEXTURE_2D, textures_[stage] ? textures_[stage]->Name() : whiteTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // The texture factor is one render state in Direct3D, but GL keeps a constant colour per unit.
    // A change to it therefore concerns every active stage and not just one.
    float factor[4];
    ColourToFloats(renderStates_[D3DRS_TEXTUREFACTOR], factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    const DWORD* ts = stageStates_[stage];
    const bool bound = textures_[stage] != nullptr;
    // Both halves are told whether a texture is bound, so that each can fall back to the current
    // value on its own.
    SetCombiner(false, ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], ts[D3DTSS_COLORARG0], bound);
    SetCombiner(true, ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], ts[D3DTSS_ALPHAARG0], bound);
}

void GLDevice9::ApplySampler(DWORD sampler)
{
    // Works on the sampler object by name, so the active texture unit does not matter and is not
    // changed.
    const DWORD* ss = samplerStates_[sampler];
    const GLuint name = samplers_[sampler];
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, AddressMode(ss[D3DSAMP_ADDRESSW]));
    float border[4];
    ColourToFloats(ss[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, border);
    const DWORD mag = ss[D3DSAMP_MAGFILTER];
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER,
                        mag == D3DTEXF_NONE || mag == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    // Minification needs both the min and the mip state, so a change to either one has to mark the
    // sampler dirty.
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, FloatFromBits(ss[D3DSAMP_MIPMAPLODBIAS]));
    // Direct3D's maximum mip level names the most detailed level allowed, which is GL's minimum
    // LOD. A value of 2 keeps levels 0 and 1 from being used.
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Draws
// ---------------------------------------------------------------------------------------------------------------

bool DescribeVertex(DWORD fvf, GLVertexLayout* layout)
{
    *layout = GLVertexLayout{};
    // Runs through the vertex in the fixed order that a flexible vertex format prescribes; each
    // present part moves it on by its size, even if the part is not used. Position, normal and one
    // two-float set give a normal at 12, coordinates at 24 and a size of 32.
    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    layout->preTransformed = position == D3DFVF_XYZRHW;
    if (position == D3DFVF_XYZ) {
        layout->positionCount = 3;
        offset = 12;
    } else if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) {
        layout->positionCount = 4;
        offset = 16;
    } else if (position >= 0x6 && position <= 0xE) {
        // Positions with blend weights (XYZB1 to XYZB5): the weights are skipped.
        layout->positionCount = 3;
        // The position codes go up in steps of two, each adding one 4-byte weight. 0x8 has two
        // weights: 12 + 4 * 2 = 20 bytes before the next part.
        offset = 12 + 4 * ((position - 0x4) / 2);
    } else {
        return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout->normal = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    layout->texCount = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, D3D_TEXTURE_STAGES);
    static const GLint floats[4] = {2, 3, 4, 1}; // by the two size bits of a set
    for (UINT set = 0; set < layout->texCount; ++set) {
        layout->texOffset[set] = offset;
        // Each set has two size bits, starting at bit 16, so set 1 uses bits 18 and 19. Code 0
        // means two floats and code 3 means one, which is why the table is not in ascending order.
        layout->texSize[set] = floats[(fvf >> (16 + 2 * set)) & 3];
        offset += 4 * static_cast<UINT>(layout->texSize[set]);
    }
    layout->size = offset;
    return true;
}

HRESULT GLDevice9::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, GLVertexLayout* layout,
                             UINT* vertexCount) const
{
    *vertexCount = 0;
    // The count may have wrapped for a very large primitiveCount, but the limit in the next test
    // rejects such a call before the count is used. At the limit of 0xFFFFF triangles the list
    // needs 3145725 vertices, which fits easily.
    const UINT vertices = VerticesFor(type, primitiveCount);
    if (!inScene_ || (vertices == 0 && primitiveCount > 0) || primitiveCount > 0xFFFFF)
        return D3DERR_INVALIDCALL;
    // Has to come before the stream is checked, so that an empty draw succeeds without a vertex
    // buffer. The layout is not filled in then, and callers must stop at a vertex count of 0.
    if (primitiveCount == 0)
        return D3D_OK;
    // DescribeVertex fills the layout as part of this test, so the stride comparison must come
    // after it. A stride larger than the vertex is fine; a smaller one would make vertices
    // overlap.
    if (!stream_ || !DescribeVertex(fvf_, layout) || streamStride_ < layout->size)
        return D3DERR_INVALIDCALL;
    *vertexCount = vertices;
    return D3D_OK;
}

bool GLDevice9::VertexInStream(int64_t vertex, const GLVertexLayout& layout) const
{
    // The sum is done in 64 bits so that large offsets and strides cannot wrap round into the
    // valid range. The last vertex needs only its own size and not a full stride. With offset 0,
    // stride 32 and size 28, vertex 2 ends at byte 92.
    const int64_t end = static_cast<int64_t>(streamOffset_) + vertex * streamStride_ + layout.size;
    return vertex >= 0 && end <= static_cast<int64_t>(stream_->Length());
}

void GLDevice9::SetUpVertexArrays(const uint8_t* first, UINT vertexCount, const GLVertexLayout& layout,
                                  D3DPRIMITIVETYPE type, bool extendLastLine)
{
    // first points to the vertex that the draw will call number 0, and vertexCount covers
    // everything up to the highest one used. GL reads these client arrays at the draw call, so
    // positions_ and the vertex buffer's bytes must stay in place until then.
    const auto stride = static_cast<GLsizei>(streamStride_);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (layout.preTransformed) {
        // Screen positions with a reciprocal w become homogeneous ones, so GL interpolates with perspective.
        positions_.resize(static_cast<size_t>(vertexCount) * 4);
        float* out = positions_.data();
        for (UINT i = 0; i < vertexCount; ++i, out += 4)
            std::memcpy(out, first + static_cast<size_t>(i) * streamStride_, 16);
        if (extendLastLine) {
            // Direct3D draws a line's last pixel; GL leaves it out. Reach one pixel further along the major axis.
            const UINT step = type == D3DPT_LINELIST ? 2 : vertexCount;
            for (UINT end = step - 1; end < vertexCount; end += step) {
                float* to = positions_.data() + static_cast<size_t>(end) * 4;
                const float* from = to - 4;
                const float dx = to[0] - from[0];
                const float dy = to[1] - from[1];
                // Dividing by the longer component moves the end by exactly one pixel along that
                // axis and keeps the slope. A line from (10, 10) to (14, 12) is extended to (15,
                // 12.5). A line without length gets one pixel to the right, so it has something to
                // draw.
                const float major = std::max(std::abs(dx), std::abs(dy));
                if (major == 0.0f) {
                    to[0] += 1.0f;
                } else {
                    to[0] += dx / major;
                    to[1] += dy / major;
                }
            }
        }
        // This has to follow the line extension, which works in plain pixels. The fourth value
        // goes in as 1/w: with 0.5, w is 2 and (100, 50, 0.5) becomes (200, 100, 1, 2), which GL's
        // division turns back into the same position. A zero is treated as w = 1 to avoid dividing
        // by it.
        for (float* p = positions_.data(); p < out; p += 4) {
            const float w = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
            p[0] *= w;
            p[1] *= w;
            p[2] *= w;
            p[3] = w;
        }
        glVertexPointer(4, GL_FLOAT, 0, positions_.data());
    } else {
        glVertexPointer(layout.positionCount, GL_FLOAT, stride, first);
    }
    if (layout.normal >= 0 && !layout.preTransformed) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, first + layout.normal);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, first + layout.diffuse);
    } else {
        // Direct3D's vertex without a colour is white.
        glDisableClientState(GL_COLOR_ARRAY);
        // Set for each draw without colours, since a draw that used the colour array may have left
        // another current colour behind.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Units past those that ran last time have their coordinate arrays off already.
    const DWORD units = std::max(activeStages_, coordinateUnits_);
    for (DWORD unit = 0; unit < units; ++unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        // The low word names the coordinate set, so several units can share one set. A unit that
        // asks for a set the vertex does not have gets no array.
        const DWORD set = stageStates_[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        if (unit < activeStages_ && set < layout.texCount) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(layout.texSize[set], GL_FLOAT, stride, first + layout.texOffset[set]);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    coordinateUnits_ = activeStages_;
}

HRESULT GLDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    GLVertexLayout layout;
    UINT vertexCount = 0;
    const HRESULT checked = CheckDraw(type, primitiveCount, &layout, &vertexCount);
    if (FAILED(checked) || vertexCount == 0)
        return checked;
    // Checking the last vertex is enough, because startVertex is unsigned and the others lie
    // between. Starting at 10 with 3 vertices, vertex 12 is tested.
    if (!VertexInStream(static_cast<int64_t>(startVertex) + vertexCount - 1, layout))
        return D3DERR_INVALIDCALL;
    // While the device is lost the draw reports success without touching GL. The argument checks
    // come first, so an invalid call fails in the same way whether or not the device is lost.
    if (loss_ != Loss::None)
        return D3D_OK;
    MakeCurrent();
    ApplyStates(layout.preTransformed);
    // The start vertex is already part of the pointer, which is why glDrawArrays below begins at
    // 0.
    const uint8_t* first = stream_->Bytes() + streamOffset_ + static_cast<size_t>(startVertex) * streamStride_;
    // Extension is limited to pre-transformed lines, where one unit of position is one pixel, and
    // to draws with D3DRS_LASTPIXEL set.
    const bool lines = type == D3DPT_LINELIST || type == D3DPT_LINESTRIP;
    SetUpVertexArrays(first, vertexCount, layout, type,
                      lines && layout.preTransformed && renderStates_[D3DRS_LASTPIXEL]);
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(vertexCount));
    return D3D_OK;
}

HRESULT GLDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT /*minVertexIndex*/,
                                        UINT /*numVertices*/, UINT startIndex, UINT primitiveCount)
{
    GLVertexLayout layout;
    UINT indexCount = 0;
    const HRESULT checked = CheckDraw(type, primitiveCount, &layout, &indexCount);
    if (FAILED(checked) || indexCount == 0)
        return checked;
    // Written as a subtraction after startIndex has been checked, so that a large startIndex plus
    // indexCount cannot overflow and pass.
    if (!indices_ || startIndex > indices_->IndexCount() || indexCount > indices_->IndexCount() - startIndex)
        return D3DERR_INVALIDCALL;
    // The indices themselves are checked, so no draw reads outside the vertex buffer whatever the caller says.
    uint32_t lowest = UINT32_MAX;
    // There is at least one index here, so both bounds end up as real index values.
    uint32_t highest = 0;
    for (UINT i = 0; i < indexCount; ++i) {
        const uint32_t index = indices_->IndexAt(startIndex + i);
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    // Every other index lies between these two, so checking the ends covers the whole draw.
    // baseVertexIndex may be negative; the sum is 64-bit, and VertexInStream turns down a vertex
    // below 0.
    if (!VertexInStream(static_cast<int64_t>(baseVertexIndex) + lowest, layout) ||
        !VertexInStream(static_cast<int64_t>(baseVertexIndex) + highest, layout))
        return D3DERR_INVALIDCALL;
    if (loss_ != Loss::None)
        return D3D_OK;
    MakeCurrent();
    ApplyStates(layout.preTransformed);
    // The indices are rebased so that only the vertices from lowest to highest need setting up.
    // With base 100 and indices 7, 5, 6, the arrays start at vertex 105, hold 3 vertices and are
    // drawn with 2, 0, 1. It also keeps the base out of the GL call.
    indexScratch_.resize(indexCount);
    for (UINT i = 0; i < indexCount; ++i)
        indexScratch_[i] = indices_->IndexAt(startIndex + i) - lowest;
    const uint8_t* first = stream_->Bytes() + streamOffset_ +
                           static_cast<size_t>(static_cast<int64_t>(baseVertexIndex) + lowest) * streamStride_;
    SetUpVertexArrays(first, highest - lowest + 1, layout, type, false);
    glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, indexScratch_.data());
    return D3D_OK;
}
