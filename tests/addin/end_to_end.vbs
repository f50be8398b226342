' The add-in as a script uses it: CreateObject by ProgID, a two-dimensional
' array in, the closed polygon out, a variable passed to Blended that comes
' back incremented, an omitted middle argument, and an error caught through
' Err. Prints what it checks; the last line is "END-TO-END OK" only when every
' check held (the script host may exit 0 even on a runtime error).
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
  If condition Then
    WScript.Echo "ok    " & what
  Else
    WScript.Echo "FAIL  " & what
    failures = failures + 1
  End If
End Sub

Function RowsOf(table)
  Dim r, text
  text = ""
  For r = LBound(table, 1) To UBound(table, 1)
    text = text & "(" & table(r, 1) & ", " & table(r, 2) & ")"
  Next
  RowsOf = text
End Function

Dim functions
Set functions = CreateObject("Quorvel.QuorvelFunctions")

' A diamond around an inner point, in rows 1 to 5 (row and column 0 unused,
' as in a table a macro builds with Dim points(5, 2)).
Dim points(5, 2)
points(1, 1) = 0: points(1, 2) = 1
points(2, 1) = 1: points(2, 2) = 0
points(3, 1) = 2: points(3, 2) = 1
points(4, 1) = 1: points(4, 2) = 2
points(5, 1) = 1: points(5, 2) = 1

Dim hull
hull = functions.Quorvel(points)
WScript.Echo "hull " & RowsOf(hull)
Check LBound(hull, 1) = 1 And UBound(hull, 1) = 5 And UBound(hull, 2) = 2, "the hull has 4 vertices and the closing row"
Check RowsOf(hull) = "(0, 1)(1, 2)(2, 1)(1, 0)(0, 1)", "the hull clockwise from the leftmost point"

' The unit square as a closed polygon.
Dim square(5, 2)
square(1, 1) = 0: square(1, 2) = 0
square(2, 1) = 1: square(2, 2) = 0
square(3, 1) = 1: square(3, 2) = 1
square(4, 1) = 0: square(4, 2) = 1
square(5, 1) = 0: square(5, 2) = 0

Dim order, curve
order = 1
curve = functions.Blended(square, order)
Check order = 2, "Blended added 1 to the variable (now " & order & ")"
Check UBound(curve, 1) = 9, "one inserted point per edge gives 9 rows"
Check curve(1, 1) = 1.125 And curve(1, 2) = 0.5, "the curve's first row is (1.125, 0.5)"

' Case does not matter; the ratio converts from text.
Dim scaled
scaled = functions.DISTANCE(square, "2")
Check RowsOf(scaled) = "(-0.5, -0.5)(1.5, -0.5)(1.5, 1.5)(-0.5, 1.5)(-0.5, -0.5)", "Distance doubles the square about its centre"

' An omitted middle argument: no selection, order 1.
Dim smoothed
smoothed = functions.Quorvel(points, , 1)
Check UBound(smoothed, 1) = 9, "Quorvel with order 1 and no selection gives 9 rows"

' A failing call raises an error the script can catch.
Dim bad
order = -1
On Error Resume Next
bad = functions.Blended(square, order)
Dim number, description, source
number = Err.Number
description = Err.Description
source = Err.Source
On Error GoTo 0
Check number = 9, "Blended with order -1 raised error 9 (got " & number & ")"
Check description = "Subscript out of range", "the error's text (" & description & ")"
Check source = "Quorvel", "the error's source (" & source & ")"
Check order = 0, "the variable was incremented all the same"

If failures = 0 Then
  WScript.Echo "END-TO-END OK"
Else
  WScript.Echo failures & " checks failed"
  WScript.Quit 1
End If
