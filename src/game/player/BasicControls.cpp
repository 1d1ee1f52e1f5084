/*
 * Holds an input asset as JSON text and gives typed access to its two action maps, "Player" and
 * "UI". The constructor parses the text and stores bare pointers to the maps and actions inside
 * asset_. A handler object joins a view through AddCallbacks or SetCallbacks, which enter it in
 * the wrapper's list for that map and route each action of the map to one method of the handler;
 * RemoveCallbacks undoes both. Dispose lets go of the asset, empties the lists and nulls the
 * pointers, after which asset(), action() and map() throw.
 */
#include "game/player/BasicControls.h"

#include <algorithm>
#include <stdexcept>

namespace game {

namespace {

// The asset as shipped. Binding ids are fixed here; they carry no meaning beyond identity.
constexpr std::string_view basic_controls_json = R"asset(
{
    "name": "BasicControls",
    "maps": [
        {
            "name": "Player",
            "id": "88b5e302-92be-4269-a698-16146a2f60d4",
            "actions": [
                {
                    "name": "Move",
                    "type": "Value",
                    "id": "a849b851-dca3-43d6-8148-ab0072e747c1",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Look",
                    "type": "Value",
                    "id": "28f21bcd-6244-4695-8c66-2b4f6c468d43",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Fire",
                    "type": "Button",
                    "id": "1a6b853f-028d-44b9-a138-81ac31eb31fc",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Jump",
                    "type": "Button",
                    "id": "3825a7ec-d3ea-41f8-95f3-351a44f8ca35",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "",
                    "id": "d8238dbf-77c5-41d1-a629-e3802b89e193",
                    "path": "<Gamepad>/leftStick",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "WASD",
                    "id": "9e120c5a-11c0-4702-a3bb-0067baa0928f",
                    "path": "Dpad",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Move",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "up",
                    "id": "13dfec7f-02a7-435b-a82d-571166d28549",
                    "path": "<Keyboard>/w",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "up",
                    "id": "747da58f-71b0-4c3d-a296-cf2c3268ad5b",
                    "path": "<Keyboard>/upArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "1428c110-7e2f-4e38-a1be-eb1a9689aa4c",
                    "path": "<Keyboard>/s",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "8835730c-148d-4a37-affb-ed655ce08306",
                    "path": "<Keyboard>/downArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "f4c94ca3-7ea5-4942-8dc1-8652e0ed4bd4",
                    "path": "<Keyboard>/a",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "e3ed34dd-80fd-49fa-99b4-9c230b59505a",
                    "path": "<Keyboard>/leftArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "7199b22c-9e6b-4a37-9b79-d2cbd5387478",
                    "path": "<Keyboard>/d",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "6d23525f-1a02-49a6-b28c-567a2f45b9cc",
                    "path": "<Keyboard>/rightArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "",
                    "id": "b8228f8d-5bec-4ae8-8905-26b1a1d1a3d5",
                    "path": "<XRController>/{Primary2DAxis}",
                    "interactions": "",
                    "processors": "",
                    "groups": "XR",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "5e610e3d-8721-46df-8d44-840acf2170b2",
                    "path": "<Joystick>/stick",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Move",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "3bac345b-c288-4568-8de6-14d3a624b3e7",
                    "path": "<Gamepad>/rightStick",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Look",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "494a56c0-a821-4036-92d9-83b2bd304c79",
                    "path": "<Pointer>/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse;Touch",
                    "action": "Look",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "4fa6651e-f73e-428f-9c65-ce80dcb3e209",
                    "path": "<Joystick>/{Hatswitch}",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Look",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "a13d563e-6a00-45ac-89a1-016475e43f0b",
                    "path": "<Gamepad>/rightTrigger",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Fire",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "1d9ee720-93c5-4e83-8bfa-c28f5691d07c",
                    "path": "<Mouse>/leftButton",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Fire",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "60f4f6da-de54-4a34-9e99-9d520ca68e00",
                    "path": "<Touchscreen>/primaryTouch/tap",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Touch",
                    "action": "Fire",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "b604f7cf-36c1-49ca-b33b-0ea444cf7581",
                    "path": "<Joystick>/trigger",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Fire",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "2e78b3b2-42a3-46e0-b57f-f54b5d4c4728",
                    "path": "<XRController>/{PrimaryAction}",
                    "interactions": "",
                    "processors": "",
                    "groups": "XR",
                    "action": "Fire",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "c415c21c-c322-456d-ae06-9be482ebd59c",
                    "path": "<Keyboard>/space",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Jump",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "cf5fce52-a30b-4453-b184-1b956f472e06",
                    "path": "<Touchscreen>/primaryTouch/tap",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Jump",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        },
        {
            "name": "UI",
            "id": "74b8c92a-49fe-461f-bbe8-3f5e9e44643d",
            "actions": [
                {
                    "name": "Navigate",
                    "type": "Value",
                    "id": "6c0c186f-9c0c-40e1-89c0-e99640678e14",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Submit",
                    "type": "Button",
                    "id": "837e83f7-8bb4-4267-a930-650d91c8c1ab",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Cancel",
                    "type": "Button",
                    "id": "8d6e2443-18f8-4d2f-ae87-ccfb1293f219",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Point",
                    "type": "PassThrough",
                    "id": "66fd4ddb-93c2-4f37-98ac-89323c7efc53",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "Click",
                    "type": "PassThrough",
                    "id": "aa3923a1-530a-4666-b737-ae7a8394fead",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "ScrollWheel",
                    "type": "PassThrough",
                    "id": "dc5f4893-29e1-494d-b5f4-d221f9eebe50",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "MiddleClick",
                    "type": "PassThrough",
                    "id": "34cb11c8-9abe-4813-a983-2ad878a22795",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "RightClick",
                    "type": "PassThrough",
                    "id": "6dd4f7d6-3746-4e0b-834e-d2b80152c038",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "TrackedDevicePosition",
                    "type": "PassThrough",
                    "id": "e3c701a5-8152-4a11-bdab-f9d8ccdf8352",
                    "expectedControlType": "Vector3",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "TrackedDeviceOrientation",
                    "type": "PassThrough",
                    "id": "f4bc07a9-6b15-4c1c-900e-9b79a34d18e4",
                    "expectedControlType": "Quaternion",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "Gamepad",
                    "id": "e26ef4d2-04e3-479d-b167-9a17a2ef6785",
                    "path": "2DVector",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Navigate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "up",
                    "id": "1414acfb-8731-40a6-b8a7-d08050a94fcc",
                    "path": "<Gamepad>/leftStick/up",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "up",
                    "id": "bf86d0d3-87dc-4de2-a914-be0b6003c69b",
                    "path": "<Gamepad>/rightStick/up",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "b4808e5e-d70e-4138-8f56-72be627da220",
                    "path": "<Gamepad>/leftStick/down",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "119b2cd7-6329-4529-a416-0bdf76c9d3aa",
                    "path": "<Gamepad>/rightStick/down",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "c84f9873-fc7a-4128-b2e8-57f022a77a38",
                    "path": "<Gamepad>/leftStick/left",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "1f1ef4ee-9e5e-4621-8907-ea8307762c10",
                    "path": "<Gamepad>/rightStick/left",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "27343ead-c887-4005-a12a-7136c5b404e8",
                    "path": "<Gamepad>/leftStick/right",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "89dc5399-9ec2-47bb-ab18-edb6a13c9380",
                    "path": "<Gamepad>/rightStick/right",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "",
                    "id": "b5a957d4-22d9-4457-9f1d-19d797989d40",
                    "path": "<Gamepad>/dpad",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Gamepad",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "Joystick",
                    "id": "d7c50589-69cf-4703-b9bd-6df382764e1e",
                    "path": "2DVector",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Navigate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "up",
                    "id": "3254b42d-d3e9-4596-a70d-2e0060d3d349",
                    "path": "<Joystick>/stick/up",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "0c530758-0cb6-4d46-8db0-286f078f1655",
                    "path": "<Joystick>/stick/down",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "2d67bd8f-0470-43be-993a-7c66851a40e9",
                    "path": "<Joystick>/stick/left",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "72f869ae-5a58-4f71-95b9-350f7b3d3fdb",
                    "path": "<Joystick>/stick/right",
                    "interactions": "",
                    "processors": "",
                    "groups": "Joystick",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Keyboard",
                    "id": "73fc5461-3bfc-47ae-94e4-b24b2091bda4",
                    "path": "2DVector",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Navigate",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "up",
                    "id": "d44feb21-881a-4fca-90a2-6a9f31e99f5a",
                    "path": "<Keyboard>/w",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "up",
                    "id": "3e3ea825-9426-4f62-8e21-161a0f0f052d",
                    "path": "<Keyboard>/upArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "67c9b4d8-584d-4601-bfd5-f1ce5a956e99",
                    "path": "<Keyboard>/s",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "down",
                    "id": "be1cb1a6-d580-4abf-9a16-f16b4eba8899",
                    "path": "<Keyboard>/downArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "830b515f-3ee8-4f88-b04b-cd8152ce3ccc",
                    "path": "<Keyboard>/a",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "left",
                    "id": "e6fb3a15-0091-45cd-a1c3-27090122926e",
                    "path": "<Keyboard>/leftArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "86b01d95-397b-48dd-8bed-b64b13d8032b",
                    "path": "<Keyboard>/d",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "right",
                    "id": "4828deb4-f6d6-49ff-a14d-ae2adb99e6ed",
                    "path": "<Keyboard>/rightArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Navigate",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "",
                    "id": "3b83dc4b-73b9-4942-a6c9-55824f734b8f",
                    "path": "*/{Submit}",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Submit",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "f3d5c53d-af6e-4472-8270-0f342880bfce",
                    "path": "*/{Cancel}",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Cancel",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "f09900bd-f21e-4a73-8703-87b08379e942",
                    "path": "<Mouse>/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Point",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "d8d9b70d-0ac2-4222-991b-f4160173deec",
                    "path": "<Pen>/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Point",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "7b9ca941-fa5f-4cf5-bf10-e82953f25931",
                    "path": "<Touchscreen>/touch*/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "Touch",
                    "action": "Point",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "554e91ac-ab14-4202-a36f-970b01b3211c",
                    "path": "<Mouse>/leftButton",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Click",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "d177d430-f2ee-4aa1-8a24-0501e789e25d",
                    "path": "<Pen>/tip",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "Click",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "69c06031-3871-42af-becd-43d5f5aa20b4",
                    "path": "<Touchscreen>/touch*/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "Touch",
                    "action": "Click",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "7141c210-be75-48fa-b848-a4d2b88727f8",
                    "path": "<XRController>/trigger",
                    "interactions": "",
                    "processors": "",
                    "groups": "XR",
                    "action": "Click",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "3f862bda-240a-41b2-9b4e-705c210d2f70",
                    "path": "<Mouse>/scroll",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "ScrollWheel",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "608403ab-40dd-4e37-adc0-d740e947892d",
                    "path": "<Mouse>/middleButton",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "MiddleClick",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "16cc9a73-4cda-4723-8858-cc5cb54719e3",
                    "path": "<Mouse>/rightButton",
                    "interactions": "",
                    "processors": "",
                    "groups": ";Keyboard&Mouse",
                    "action": "RightClick",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "54feec72-3727-4063-bb5f-36983083fc65",
                    "path": "<XRController>/devicePosition",
                    "interactions": "",
                    "processors": "",
                    "groups": "XR",
                    "action": "TrackedDevicePosition",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "e56c043f-7d07-4cbb-af39-963f617bc4a7",
                    "path": "<XRController>/deviceRotation",
                    "interactions": "",
                    "processors": "",
                    "groups": "XR",
                    "action": "TrackedDeviceOrientation",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        }
    ],
    "controlSchemes": []
}
)asset";

// Receiver lists, shared by both views: `handlers[i]` is the handler of the map's action i.
template <class I>
using handler_of = void (I::*)(const engine::callback_context&);

// Hooks one handler object up to all N actions of a map: actions[i] calls handlers[i] on started,
// performed and canceled, so the 4 player actions make 12 registrations and the 10 UI actions make
// 30. N is deduced from both arrays, so lists of different length do not compile. Two swapped
// entries do compile, because all handlers share one signature, and would send events to the wrong
// method. A method is called for all three events, with only the context argument to tell them
// apart.
template <class I, std::size_t N>
void subscribe(I* instance, engine::input_action* const (&actions)[N], const handler_of<I> (&handlers)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    // Copied into a local so that the lambda can capture the member pointer by value. It then
    // depends neither on the handlers array nor on i once the loop has moved on.
    auto h = handlers[i];
    // Binds object and method into one callable, so the event needs to know neither the interface
    // type nor the method. The lambda holds the bare address of instance and owns nothing: the
    // handler object must stay alive until it has been unsubscribed or the asset is gone.
    auto fn = [instance, h](const engine::callback_context& c) { (instance->*h)(c); };
    // The index doubles as the key for removal. Lambdas cannot be compared with ==, so unsubscribe
    // names a registration by instance and slot instead. In the player view Move is 0, Look 1,
    // Fire 2 and Jump 3. With 4 or 10 actions the cast to int cannot lose anything.
    int slot = static_cast<int>(i);
    // One slot number serves all three events, because each is a separate object with its own add
    // and remove. A handler of Jump is entered as (instance, 3) in started, performed and canceled
    // of that one action.
    actions[i]->started.add(instance, slot, fn);
    actions[i]->performed.add(instance, slot, fn);
    actions[i]->canceled.add(instance, slot, fn);
  }
}

// Counterpart of subscribe; it needs no handlers, as instance and slot identify a registration.
// The actions must come in the same order as when they were subscribed, and there is no second
// array here for the compiler to compare with. Were Look left out, Fire would be removed under
// slot 1 although it was added under slot 2, and the registration under slot 2 would stay.
template <class I, std::size_t N>
void unsubscribe(I* instance, engine::input_action* const (&actions)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    int slot = static_cast<int>(i);
    // All three events are covered because subscribe filled all three. Skipping one would leave a
    // lambda behind that still holds the address of the handler.
    actions[i]->started.remove(instance, slot);
    actions[i]->performed.remove(instance, slot);
    actions[i]->canceled.remove(instance, slot);
  }
}

// Takes one handler out of a registration list and tells whether it was in there, so that
// RemoveCallbacks unsubscribes only what had been subscribed. Erasing the first match is enough,
// because AddCallbacks does not enter an instance twice.
template <class I>
bool remove_from(std::vector<I*>& list, I* instance) {
  // Compares addresses, not contents: two handler objects of the same class are two separate
  // entries.
  auto it = std::find(list.begin(), list.end(), instance);
  // Covers a handler that was not added or is already removed, a null pointer, which AddCallbacks
  // does not store, and any handler after Dispose, which has emptied the list.
  if (it == list.end()) return false;
  // Keeps the order of the remaining handlers but invalidates iterators from this position on, so
  // it must not run inside a loop over the same list. The handler object is not deleted, since the
  // list holds only borrowed pointers.
  list.erase(it);
  return true;
}

}  // namespace

// The view points at a string literal, which lives as long as the program does, so the result
// outlasts any BasicControls object.
std::string_view BasicControls::asset_json() { return basic_controls_json; }

// Delegates with the built-in text, so both ways of construction run the same lookups.
BasicControls::BasicControls() : BasicControls(basic_controls_json) {}

// Accepts other asset text too, provided it has a "Player" map with Move, Look, Fire and Jump and
// a "UI" map with the ten names looked up below. The lookups go by the "name" values in the JSON,
// not by the ids. Renaming an action therefore means changing the text and the string here
// together, while a binding can change its path without a change in this code.
BasicControls::BasicControls(std::string_view json_text) {
  // Has to come first: the map and action pointers stored below point into this asset and are
  // valid only as long as it exists. They are borrowed, so nothing is deleted through them.
  asset_ = engine::input_action_asset::from_json(json_text);
  // Used on the next line without a null test, so construction relies on the lookup either finding
  // the map or leaving by an exception.
  m_Player = asset_->find_action_map("Player", true);
  // Searched in m_Player rather than in the whole asset, so an action name has to be unique only
  // within its own map. Keeping the pointer means that the search by name runs once per wrapper
  // and not on each access.
  m_Player_Move = m_Player->find_action("Move", true);
  m_Player_Look = m_Player->find_action("Look", true);
  m_Player_Fire = m_Player->find_action("Fire", true);
  // In the built-in text Jump is bound to the space key and to a tap of the primary touch. Fire is
  // bound to that same tap, so one tap is a source for both actions and a player handler has to be
  // ready for OnFire and OnJump from it.
  m_Player_Jump = m_Player->find_action("Jump", true);
  // The second map is independent of the first and may use the same controls: in the built-in text
  // the left mouse button is bound to Fire in "Player" and to Click in "UI".
  m_UI = asset_->find_action_map("UI", true);
  // Several devices feed this single action. The built-in text gives it three composites, named
  // Gamepad, Joystick and Keyboard, and the gamepad's dpad as a plain binding, so a handler gets
  // one OnNavigate for all of them.
  m_UI_Navigate = m_UI->find_action("Navigate", true);
  m_UI_Submit = m_UI->find_action("Submit", true);
  m_UI_Cancel = m_UI->find_action("Cancel", true);
  m_UI_Point = m_UI->find_action("Point", true);
  m_UI_Click = m_UI->find_action("Click", true);
  m_UI_ScrollWheel = m_UI->find_action("ScrollWheel", true);
  m_UI_MiddleClick = m_UI->find_action("MiddleClick", true);
  m_UI_RightClick = m_UI->find_action("RightClick", true);
  // The built-in text expects a Vector3 here and a Quaternion for the orientation below, so the
  // two handlers have to read different value types from their contexts. Both actions are bound to
  // the XR controller only.
  m_UI_TrackedDevicePosition = m_UI->find_action("TrackedDevicePosition", true);
  m_UI_TrackedDeviceOrientation = m_UI->find_action("TrackedDeviceOrientation", true);
}

// No Dispose is needed beforehand: the members release the asset, be it in asset_ or in disposed_.
// An asset parked in disposed_ goes at this point at the latest, so a wrapper disposed from a
// handler has to outlive the input update that called the handler. The handlers in the two lists
// are bare pointers and are not deleted.
BasicControls::~BasicControls() = default;

// Can be called repeatedly: the second time asset_ is null, the branch is skipped and the lines
// below find nothing left to clear. Handlers are not unsubscribed one by one, as their
// registrations sit in the actions of the asset that is being given up. None of the methods here
// fills asset_ again, so further use takes a new BasicControls.
void BasicControls::Dispose() {
  // From a handler, the asset is still being updated: it lives on, unreachable, until this goes.
  if (asset_ && asset_->updating()) {
    // Has to precede the move, which leaves asset_ null and so unusable for the call.
    asset_->retire();
    // Moving the asset instead of destroying it keeps the actions alive for the event call still
    // in progress, which would otherwise return into freed memory. As asset_ is null from here on,
    // asset() throws even within the rest of the same handler.
    disposed_ = std::move(asset_);
  }
  // Lets go of the asset when no update is running; after the move above there is nothing left to
  // drop. The lines below may follow in any order, because they discard pointers without following
  // them.
  asset_.reset();
  // These are bare pointers into the asset. An empty cache also sends the next cached_actions()
  // call on to asset(), which throws, where a filled one would hand out dangling pointers.
  all_actions_.clear();
  // With both lists empty, a later RemoveCallbacks finds no entry and returns before it reaches
  // the actions, so a handler may still sign off after the wrapper has been disposed.
  m_PlayerActionsCallbackInterfaces.clear();
  m_UIActionsCallbackInterfaces.clear();
  // Null is the mark that map() tests for. Without it the check would pass and return a reference
  // into the asset that was given up.
  m_Player = m_UI = nullptr;
  // Runs over the addresses of the members, so that *a = nullptr clears the member itself and not
  // a copy of its value. It names all fourteen action members, 4 for Player and 10 for UI. A new
  // action has to be added here as well, or its pointer would survive Dispose and get past the
  // null test in action().
  for (auto** a : {&m_Player_Move, &m_Player_Look, &m_Player_Fire, &m_Player_Jump, &m_UI_Navigate, &m_UI_Submit,
                   &m_UI_Cancel, &m_UI_Point, &m_UI_Click, &m_UI_ScrollWheel, &m_UI_MiddleClick, &m_UI_RightClick,
                   &m_UI_TrackedDevicePosition, &m_UI_TrackedDeviceOrientation})
    *a = nullptr;
}

// Checked access to the asset, used by cached_actions() among others. A const method can return a
// mutable reference here because its constness covers the pointer member and not the asset behind
// it.
engine::input_action_asset& BasicControls::asset() const {
  // The constructor fills asset_ and Dispose empties it, so null means that the caller went on
  // using a wrapper it had given up. That is a mistake in the program, hence logic_error.
  if (!asset_) throw std::logic_error("BasicControls: used after Dispose()");
  return *asset_;
}

// Turns a stored action pointer into a reference and throws on null, the value Dispose leaves in
// the action members. The test looks at the pointer only at the moment of the call: a reference
// that was fetched earlier and kept across Dispose is not covered, so fetch it again for each use.
BasicControls::InputAction& BasicControls::action(InputAction* a) const {
  if (!a) throw std::logic_error("BasicControls: used after Dispose()");
  return *a;
}

// Same check for the two map pointers. Dispose nulls them together with the actions, so a map and
// its actions become unavailable at the same time.
BasicControls::InputActionMap& BasicControls::map(InputActionMap* m) const {
  if (!m) throw std::logic_error("BasicControls: used after Dispose()");
  return *m;
}

// Collects the actions of the whole asset, across both maps, on the first call and returns the
// same vector afterwards. The cache is filled from a const method, so two threads making the first
// call at once would both write to it.
const std::vector<BasicControls::InputAction*>& BasicControls::cached_actions() const {
  // Emptiness itself means "not filled yet", so there is no separate flag to keep in step. Going
  // through asset() rather than asset_ makes a call after Dispose throw instead of following a
  // null pointer.
  if (all_actions_.empty()) all_actions_ = asset().actions();
  // Refers to the member and not to a copy. A loop over it must not call Dispose, whose clear()
  // invalidates the iterators.
  return all_actions_;
}

// --- Player ------------------------------------------------------------------------------------

namespace {
// The position is the link to the action: entry 0 serves Move, 1 Look, 2 Fire and 3 Jump, the
// order in which AddCallbacks lists them. Reordering one list without the other still compiles.
constexpr handler_of<BasicControls::IPlayerActions> player_handlers[] = {
    &BasicControls::IPlayerActions::OnMove, &BasicControls::IPlayerActions::OnLook,
    &BasicControls::IPlayerActions::OnFire, &BasicControls::IPlayerActions::OnJump};
// Entries 0 to 9 follow the action list in UIActions::AddCallbacks; for example, entry 5 is
// OnScrollWheel and ScrollWheel() stands at position 5 there. The table is read row by row, from
// left to right.
constexpr handler_of<BasicControls::IUIActions> ui_handlers[] = {
    &BasicControls::IUIActions::OnNavigate,    &BasicControls::IUIActions::OnSubmit,
    &BasicControls::IUIActions::OnCancel,      &BasicControls::IUIActions::OnPoint,
    &BasicControls::IUIActions::OnClick,       &BasicControls::IUIActions::OnScrollWheel,
    &BasicControls::IUIActions::OnMiddleClick, &BasicControls::IUIActions::OnRightClick,
    &BasicControls::IUIActions::OnTrackedDevicePosition, &BasicControls::IUIActions::OnTrackedDeviceOrientation};
}  // namespace

// Adds a handler next to those already registered, and ignores null or a handler that is in the
// list already. List entry and subscriptions belong together: the entry is what later permits
// RemoveCallbacks to take the subscriptions away.
void BasicControls::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
  // A reference, so the push_back below changes the wrapper's own list. Since the list sits in the
  // wrapper and not in the view, all views of one wrapper work on the same set of handlers.
  auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
  // The duplicate test prevents a second registration under the same instance and slot, and keeps
  // the rule that one RemoveCallbacks is enough. Both tests come before Get(), so a null handler
  // is ignored without an error even on a disposed wrapper.
  if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
  // Placed before push_back so that a failure leaves the list as it was. Otherwise the handler
  // would be recorded without being subscribed, and a later RemoveCallbacks would find the entry
  // and go on to the actions.
  Get();  // fails after Dispose
  list.push_back(instance);
  // Position decides both the handler and the slot. Traced for one entry: &Fire() is at index 2,
  // player_handlers[2] is OnFire, so the three events of Fire call OnFire on instance and are
  // stored under slot 2.
  engine::input_action* const actions[] = {&Move(), &Look(), &Fire(), &Jump()};
  subscribe(instance, actions, player_handlers);
}

// Takes away the subscriptions but leaves the list entry alone; RemoveCallbacks erases the entry
// beforehand and SetCallbacks clears the whole list afterwards. Used on its own for a registered
// handler, it would leave an entry that makes the next AddCallbacks return early, and the handler
// would get no more events.
void BasicControls::PlayerActions::UnregisterCallbacks(IPlayerActions* instance) const {
  // Must repeat the list in AddCallbacks in the same order, because the slots are recomputed from
  // the positions. A new player action goes into both lists and into player_handlers.
  engine::input_action* const actions[] = {&Move(), &Look(), &Fire(), &Jump()};
  unsubscribe(instance, actions);
}

// To be called before a handler object is destroyed, as the subscriptions hold its bare address.
// Other handlers of the map keep theirs, because the removal is keyed by instance.
void BasicControls::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
  // The list decides whether there is anything to undo, so a repeated call, or one for a stranger,
  // has no effect. After Dispose the condition is false as well, and the nulled action pointers
  // are not touched.
  if (remove_from(m_Wrapper->m_PlayerActionsCallbackInterfaces, instance)) UnregisterCallbacks(instance);
}

// Makes instance the only player handler. With a and b registered, SetCallbacks(b) unsubscribes
// both, empties the list and adds b again, which leaves b subscribed exactly once.
void BasicControls::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
  // Calls UnregisterCallbacks and not RemoveCallbacks, because the latter erases from the very
  // vector this loop walks and would invalidate its iterators. The items need no null test, since
  // AddCallbacks keeps null out of the list.
  for (auto* item : m_Wrapper->m_PlayerActionsCallbackInterfaces) UnregisterCallbacks(item);
  // Has to happen before AddCallbacks: if instance was registered before, its old entry would
  // count as a duplicate and it would end up without subscriptions.
  m_Wrapper->m_PlayerActionsCallbackInterfaces.clear();
  // Null returns at once in there, so SetCallbacks(nullptr) is the way to remove all player
  // handlers in one call.
  AddCallbacks(instance);
}

// --- UI ----------------------------------------------------------------------------------------

void BasicControls::UIActions::AddCallbacks(IUIActions* instance) const {
  // UI handlers have a list of their own. An object that implements both interfaces has to be
  // added to each view and removed from each view separately.
  auto& list = m_Wrapper->m_UIActionsCallbackInterfaces;
  // Null and repeated handlers are dropped before anything changes, so calling this twice with the
  // same object leaves 30 registrations and not 60.
  if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
  // Called for its check alone; the result is not used. It stands ahead of push_back so that an
  // exception cannot leave an entry without subscriptions.
  Get();
  list.push_back(instance);
  // The order has to match ui_handlers, from Navigate at 0 to TrackedDeviceOrientation at 9. For
  // instance, &Click() is at index 4 and so is OnClick, and its events are stored under slot 4.
  engine::input_action* const actions[] = {&Navigate(),    &Submit(),     &Cancel(),
                                           &Point(),       &Click(),      &ScrollWheel(),
                                           &MiddleClick(), &RightClick(), &TrackedDevicePosition(),
                                           &TrackedDeviceOrientation()};
  // Both arrays have ten entries. If an action were added to only one of them, the two values
  // deduced for N would disagree and this call would not compile, so a forgotten entry shows up
  // here, though a misplaced one does not.
  subscribe(instance, actions, ui_handlers);
}

// Removes 30 registrations, three for each of ten actions, and does not touch the list. The
// callers keep the list in step, so a new caller has to do so too.
void BasicControls::UIActions::UnregisterCallbacks(IUIActions* instance) const {
  // Written out a second time in the same order as in AddCallbacks. The length is not checked
  // against ui_handlers here: an action missing from this list would compile and keep its
  // subscriptions, and those after it would be looked for one slot too low.
  engine::input_action* const actions[] = {&Navigate(),    &Submit(),     &Cancel(),
                                           &Point(),       &Click(),      &ScrollWheel(),
                                           &MiddleClick(), &RightClick(), &TrackedDevicePosition(),
                                           &TrackedDeviceOrientation()};
  // Needs no handler table, because the slots are the positions in the array above.
  unsubscribe(instance, actions);
}

// The address must be the one given to AddCallbacks, as an IUIActions pointer. The player
// subscriptions of the same object are left as they are.
void BasicControls::UIActions::RemoveCallbacks(IUIActions* instance) const {
  // The entry is erased first and the subscriptions go next, and only if there was an entry. That
  // makes the call harmless for a handler already displaced by SetCallbacks.
  if (remove_from(m_Wrapper->m_UIActionsCallbackInterfaces, instance)) UnregisterCallbacks(instance);
}

// Replaces all UI handlers by one, or by none if instance is null. The player handlers are not
// affected.
void BasicControls::UIActions::SetCallbacks(IUIActions* instance) const {
  // The list stays unchanged during the loop, since UnregisterCallbacks only works on the actions.
  // After Dispose the list is empty and the loop does not reach them.
  for (auto* item : m_Wrapper->m_UIActionsCallbackInterfaces) UnregisterCallbacks(item);
  // Without this the old handlers would still count as registered, and a later AddCallbacks for
  // one of them would return without subscribing it.
  m_Wrapper->m_UIActionsCallbackInterfaces.clear();
  // Runs the same checks as a direct call. On a disposed wrapper a null handler passes quietly,
  // while any other one fails at Get().
  AddCallbacks(instance);
}

}  // namespace game
