' After unregistering, the class can no longer be created by its ProgID.
On Error Resume Next
Dim passed, failed, xml
passed = 0
failed = 0
Set xml = CreateObject("PELMXML_Project.PELMXML")
If Err.Number = 429 Then
  passed = passed + 1
Else
  failed = failed + 1
  WScript.Echo "FAILED: CreateObject gave " & Hex(Err.Number) & " " & Err.Description
End If
WScript.Echo passed & " passed, " & failed & " failed"
If failed > 0 Then WScript.Quit 1
