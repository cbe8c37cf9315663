// The vector records of the D3DX texture-fill callbacks.
#pragma once

struct D3DXVECTOR2
{
    float x;
    float y;
};

struct D3DXVECTOR4
{
    float x;
    float y;
    float z;
    float w;
};
