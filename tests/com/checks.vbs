' The checks every VBScript test uses; the build puts this file in front of each test, since the
' script host has no include. Every call is checked under On Error Resume Next, since the host
' would otherwise stop silently.
On Error Resume Next

Dim passed, failed
passed = 0
failed = 0

Sub Check(ok, label)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAILED: " & label
  End If
End Sub

' Checks that the last call raised no error, and clears it.
Sub NoError(label)
  If Err.Number <> 0 Then
    Check False, label & ": error " & Hex(Err.Number) & " " & Err.Description
  Else
    Check True, label
  End If
  Err.Clear
End Sub

' Checks that the last call failed with this status, a description that starts with this one,
' and our source.
Sub ExpectFailure(status, description, label)
  Check Err.Number = status, label & ": status " & Hex(Err.Number)
  Check InStr(Err.Description, description) = 1, label & ": description " & Err.Description
  Check Err.Source = "PELMXML_Project.PELMXML", label & ": source " & Err.Source
  Err.Clear
End Sub

' The closing line that the test runner reads.
Sub Finish()
  WScript.Echo passed & " passed, " & failed & " failed"
  If failed > 0 Then WScript.Quit 1
End Sub

Const BadIndex = &H8002000B
Const InvalidArg = &H80070057
Const TypeMismatchStatus = &H80020005

