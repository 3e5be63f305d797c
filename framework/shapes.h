// Shapes drawn in the current colour, alpha and blending through the current matrix and scissor:
// points, lines one pixel wide and of any width, rectangle outlines, circles and ellipses filled
// and outlined, convex polygons and triangles filled and outlined.
//
// Use, inside an application's OnRender:
//   qv_graphics_SetColor(255, 255, 255);
//   qv_graphics_DrawLine(10, 10, 200, 40);         // one pixel wide
//   qv_graphics_DrawLine(10, 50, 200, 80, 4);      // four pixels wide, and scaled by the matrix
//   qv_graphics_DrawCircle(320, 240, 30);          // filled, centred on (320, 240)
//   qv_graphics_DrawCircleOutline(320, 240, 40);
//   qv_graphics_PushMatrix();
//   qv_graphics_Translate(shipX, shipY);
//   qv_graphics_Rotate(heading);                   // radians, clockwise on the screen
//   qv_graphics_DrawPolyOutline(shipCorners);      // Array<float> of x, y pairs in ship space
//   qv_graphics_PopMatrix();
//
// Where pixels fall. Filled shapes are geometric, as qv_graphics_DrawRect is: a pixel is drawn when
// its centre is inside. Points and one-pixel lines go through pixel centres: qv_graphics_DrawPoint
// (x, y) lights the pixel whose top-left corner is (x, y), and a line from (x1, y1) to (x2, y2)
// lights the pixels from (x1, y1) up to, but not always including, (x2, y2), so that the lines of
// a closed outline meet without drawing a corner twice. A line of a given width is a rectangle of
// that width around the line through the same pixel centres: a horizontal line of width 3 at y
// covers the rows y - 1 to y + 1. qv_graphics_DrawRectOutline draws inside its rectangle, the
// pixels qv_graphics_DrawRect would draw along the edges.
//
// Cost. Points, one-pixel lines and outlines, lines with a width and rectangle outlines join the
// device's batches (1024 points, 512 lines, 256 rectangles a draw call); a line with a width sends
// its own matrix to the device, which does not break the batch. Each filled circle, ellipse,
// polygon and triangle is one draw call of its own. Nothing is allocated.
//
// Limits. One-pixel lines and points stay one pixel whatever the matrix's scale. Circles and
// ellipses take 12 to 1024 corners, as many as their radii on the screen sum to in pixels. A
// polygon is filled correctly only when it is convex; one of fewer than 3 corners draws nothing,
// and filling one of more than 1024 is a runtime error. Drawing outside OnRender is a runtime
// error.
#pragma once

#include "runtime/array.h"

int qv_graphics_DrawPoint(float x, float y);
// One pixel wide.
int qv_graphics_DrawLine(float x1, float y1, float x2, float y2);
// width pixels wide (before the matrix), cut square at the two points; a line of length 0 draws
// nothing.
int qv_graphics_DrawLine(float x1, float y1, float x2, float y2, float width);
// The border of the rectangle DrawRect (x, y, w, h) fills, thickness pixels deep inside it. A
// border that would meet itself fills the whole rectangle.
int qv_graphics_DrawRectOutline(float x, float y, float w, float h, float thickness = 1);
int qv_graphics_DrawCircle(float x, float y, float radius);
// One pixel wide, along the edge of the filled circle of the same radius.
int qv_graphics_DrawCircleOutline(float x, float y, float radius);
// Centred on (x, y), with the radius radiusX along x and radiusY along y.
int qv_graphics_DrawEllipse(float x, float y, float radiusX, float radiusY);
int qv_graphics_DrawEllipseOutline(float x, float y, float radiusX, float radiusY);
// corners holds x, y pairs; a trailing odd value is ignored.
int qv_graphics_DrawPoly(Array<float> corners);
// One pixel wide, from the last corner back to the first.
int qv_graphics_DrawPolyOutline(Array<float> corners);
int qv_graphics_DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
int qv_graphics_DrawTriangleOutline(float x1, float y1, float x2, float y2, float x3, float y3);
