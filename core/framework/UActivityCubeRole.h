#pragma once
// What the company analyser action asks of the time cube window (class
// TFAM022B): to work on the whole organisation, then to compute its cube.

class TActivityCubeRole {
public:
    virtual ~TActivityCubeRole() = default;

    virtual void setEntrepriseCube(bool mEntrepriseCube) = 0;
    virtual void RunCube() = 0;
};
