@echo off
rem Registers the automation server of both bitnesses, from the folders beside this file:
rem   install.cmd          for all users (run it as administrator)
rem   install.cmd /user    for the current user only, without administrator rights
rem   install.cmd /u ...   removes that registration again (what uninstall.cmd does)
setlocal
set "here=%~dp0"
set "undo="
set "scope="
set "who=for all users"

:options
if "%~1"=="" goto options_done
if /i "%~1"=="/u" goto option_undo
if /i "%~1"=="/user" goto option_user
echo Unknown option %1. Usage: install.cmd [/user]
exit /b 2
:option_undo
set "undo=/u"
goto next_option
:option_user
set "scope=/n /i:user"
set "who=for the current user"
:next_option
shift
goto options
:options_done

rem Each server is registered by the regsvr32 of its bitness. On a 64-bit system a 32-bit
rem command prompt sees the 64-bit system folder as Sysnative; a 32-bit system has no 64-bit
rem server to register.
set "regsvr64="
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if not exist "%SystemRoot%\SysWOW64\regsvr32.exe" goto found
set "regsvr64=%SystemRoot%\System32\regsvr32.exe"
if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr64=%SystemRoot%\Sysnative\regsvr32.exe"
set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
:found
if defined undo goto uninstall

if not defined regsvr64 goto install32
call :run "%regsvr64%" "%here%x64\pelmxml.dll"
if errorlevel 1 goto install_failed
:install32
call :run "%regsvr32%" "%here%x86\pelmxml.dll"
if errorlevel 1 goto install32_failed
echo pelmxml is registered %who%.
exit /b 0
:install32_failed
rem Both or neither: the 64-bit server registered a moment ago goes again.
if defined regsvr64 "%regsvr64%" /s /u %scope% "%here%x64\pelmxml.dll"
:install_failed
echo Nothing was registered.
if not defined scope echo For all users, run this as administrator; for yourself only: install.cmd /user
exit /b 1

:uninstall
set "status=0"
if not defined regsvr64 goto uninstall32
call :run "%regsvr64%" "%here%x64\pelmxml.dll"
if errorlevel 1 set "status=1"
:uninstall32
call :run "%regsvr32%" "%here%x86\pelmxml.dll"
if errorlevel 1 set "status=1"
if "%status%"=="0" echo pelmxml is unregistered %who%.
exit /b %status%

rem :run REGSVR32 DLL registers or unregisters one server, saying which one failed.
:run
"%~1" /s %undo% %scope% "%~2"
if not errorlevel 1 exit /b 0
if defined undo echo Could not unregister "%~2" %who%.
if not defined undo echo Could not register "%~2" %who%.
exit /b 1
