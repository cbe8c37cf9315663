// Matrix helpers of the D3DX shape.
#include "platform/d3d9/d3dx9_math.h"

#include <cmath>

// Builds the vectors and 4x4 matrices that place a camera and turn objects. Functions with an out
// pointer write through it and return it, so calls nest. Vector results are formed in full before
// they are stored, which lets out be one of the inputs; the look-at builder relies on that.
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = std::sqrt(D3DXVec3Dot(v, v));
    *out = length > 0.0f ? D3DXVECTOR3{v->x / length, v->y / length, v->z / length} : *v;
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX{};
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    D3DXMatrixIdentity(out);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    D3DXVECTOR3 z;
    D3DXVec3Normalize(&z, D3DXVec3Subtract(&z, at, eye));
    D3DXVECTOR3 x;
    D3DXVec3Normalize(&x, D3DXVec3Cross(&x, up, &z));
    D3DXVECTOR3 y;
    // z and x are unit length and at right angles, so y needs no normalising. An up parallel to
    // the view direction has a zero cross product and gives no usable x or y.
    D3DXVec3Cross(&y, &z, &x);
    D3DXMatrixIdentity(out);
    out->_11 = x.x;
    out->_21 = x.y;
    out->_31 = x.z;
    out->_12 = y.x;
    out->_22 = y.y;
    out->_32 = y.z;
    out->_13 = z.x;
    out->_23 = z.y;
    out->_33 = z.z;
    // Cancels eye's own distance along each axis, so that eye lands on the origin.
    out->_41 = -D3DXVec3Dot(&x, eye);
    out->_42 = -D3DXVec3Dot(&y, eye);
    out->_43 = -D3DXVec3Dot(&z, eye);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float nearZ, float farZ)
{
    *out = D3DXMATRIX{};
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    out->_11 = aspect != 0.0f ? yScale / aspect : 0.0f;
    out->_22 = yScale;
    const float depth = farZ - nearZ;
    // With nearZ 1 and farZ 101 this is 1.01 and _43 is -1.01: z 1 gives 0, and z 101 gives 101,
    // which the divide by w (the view z, through _34) brings to 1.
    out->_33 = depth != 0.0f ? farZ / depth : 1.0f;
    out->_34 = 1.0f;
    out->_43 = depth != 0.0f ? -nearZ * farZ / depth : 0.0f;
    return out;
}
