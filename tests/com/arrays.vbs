' Every form in which a script passes a template: fixed and dynamic arrays, held in a variant,
' passed by reference or by value, Split results, elements that are numbers, dates and truth
' values; and the elements that have no text. (A dynamic array declared with "Dim t()" crashes
' this host's script engine by itself, and so does a function's array result passed straight to
' a call: neither is here.)
Dim xml
Set xml = CreateObject("PELMXML_Project.PELMXML")
NoError "CreateObject"

' The lines built after the declaration line, without their line ends, joined by "|".
Function Built()
  Dim i, text
  text = ""
  For i = 2 To xml.MessageLineCount
    If i > 2 Then text = text & "|"
    text = text & Replace(xml.MessageLine(i), vbCrLf, "")
  Next
  Built = text
End Function

Sub ExpectBuilt(expected, label)
  NoError label
  Check Built() = expected, label & ": built " & Built()
End Sub

Dim fixed(2)
fixed(1) = "<a/>"
fixed(2) = "<b/>"
xml.Build "", fixed
ExpectBuilt "<a/>|<b/>", "fixed array"

Dim dynamic
ReDim dynamic(300)
dynamic(0) = "not read"
Dim i
For i = 1 To 300
  dynamic(i) = "<QueueEntry/>"
Next
xml.Build "", dynamic
NoError "dynamic array"
Check xml.MessageLineCount = 301, "dynamic array of 300 lines, got " & xml.MessageLineCount

ReDim dynamic(1)
dynamic(1) = "<a/>"
ReDim Preserve dynamic(2)
dynamic(2) = "<b/>"
xml.Build "", dynamic
ExpectBuilt "<a/>|<b/>", "after ReDim Preserve"
xml.Build "", (dynamic)
ExpectBuilt "<a/>|<b/>", "dynamic array passed by value"

Dim held
held = dynamic
xml.Build "", held
ExpectBuilt "<a/>|<b/>", "array held in a variant"

Sub BuildFrom(template)
  xml.Build "", template
End Sub
BuildFrom dynamic
ExpectBuilt "<a/>|<b/>", "array passed on by reference"

Dim parts
parts = Split("unread|<a/>|<b/>", "|")
xml.Build "", parts
ExpectBuilt "<a/>|<b/>", "Split result"

Dim values
values = Array("", 7, -2.5, True, False, #2024-01-02 03:04:05#, #2024-01-02#, CByte(200), _
               CCur(1.25), CLng(70000), CSng(0.1), Empty, "x")
xml.Build "", values
ExpectBuilt "7|-2.5|True|False|2024-01-02 03:04:05|2024-01-02 00:00:00|200|1.25|70000|0.1||x", _
            "numbers, dates and truth values"

' No text: the status of a type mismatch, a description that names the element by its own index,
' and nothing built.
xml.Build "", Array("")
Dim broken
broken = Array("", "<a/>", xml)
xml.Build "", broken
Check Err.Description = "Type mismatch: argument Template: element 2 of the array has no text", _
      "object element: description " & Err.Description
ExpectFailure TypeMismatchStatus, "Type mismatch", "object element"
xml.Build "", Array("", Array("<a/>"))
ExpectFailure TypeMismatchStatus, "Type mismatch: argument Template: element 1 ", "nested array"
ReDim Preserve dynamic(3)
dynamic(3) = Null
xml.Build "", dynamic
ExpectFailure TypeMismatchStatus, "Type mismatch: argument Template: element 3 ", "Null element"
Check xml.MessageLineCount = 1, "nothing built by the failures"
xml.Build "", fixed
ExpectBuilt "<a/>|<b/>", "usable after the failures"

Finish
