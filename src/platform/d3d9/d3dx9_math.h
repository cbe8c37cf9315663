// The vector records of the D3DX texture-fill callbacks, and the matrices that place the 3D backdrop.
#pragma once
#include "d3d9.h"

struct D3DXVECTOR2
{
    float x;
    float y;
};

struct D3DXVECTOR3
{
    float x;
    float y;
    float z;
};

struct D3DXVECTOR4
{
    float x;
    float y;
    float z;
    float w;
};

using D3DXMATRIX = D3DMATRIX;

// Vector helpers; each returns out. A zero vector normalises to itself.
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);

// Each returns out. Row vectors times the matrix, left-handed, as Direct3D has it.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// Turns by angle radians about the y axis: clockwise seen from +y looking down.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
// The view from eye towards at, up giving the upward direction.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// Perspective with a vertical field of view of fovY radians; depths nearZ..farZ map to 0..1. nearZ must be above 0
// and below farZ for the depths to mean anything.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float nearZ, float farZ);
